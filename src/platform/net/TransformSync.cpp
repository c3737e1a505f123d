#include "platform/net/TransformSync.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetStream.h"
#include "platform/net/NetworkView.h"

namespace gb {

void TransformSync::SetSynchronizedValues(const Vec3& velocity, float turn_speed) {
  velocity_ = velocity;
  turnSpeed_ = turn_speed;
}

void TransformSync::Awake() { view_ = gameObject().GetComponent<NetworkView>(); }

void TransformSync::OnNetSerialize(NetStream& stream) {
  if (stream.IsWriting()) {
    if (synchronizePosition) stream.SendNext(transform().Position());
    if (synchronizeRotation) stream.SendNext(transform().Rotation());
    stream.SendNext(velocity_);
    stream.SendNext(turnSpeed_);
    return;
  }
  const Vec3 position = synchronizePosition ? stream.ReceiveNext<Vec3>() : netPosition_;
  const Quat rotation = synchronizeRotation ? stream.ReceiveNext<Quat>() : netRotation_;
  const Vec3 velocity = stream.ReceiveNext<Vec3>();
  const float turn = stream.ReceiveNext<float>();
  if (stream.Failed()) return;
  const bool first = !received_;
  received_ = true;
  netPosition_ = position;
  netRotation_ = rotation;
  netVelocity_ = velocity;
  netTurnSpeed_ = turn;
  sinceReceived_ = 0.0f;
  // A copy's first packet places it; smoothing starts from there.
  if (first || glm::length(transform().Position() - position) > teleportDistance) {
    if (synchronizePosition) transform().SetPosition(position);
    if (synchronizeRotation) transform().SetRotation(rotation);
  }
}

void TransformSync::Update() {
  if (!received_ || (view_ != nullptr && view_->IsMine())) return;
  const float dt = client().time().DeltaTime();
  sinceReceived_ += dt;
  const float ahead = std::min(sinceReceived_, maxExtrapolation);
  // Exponential approach: frame-rate independent, never overshoots.
  const float blend = 1.0f - std::exp(-smoothing * dt);
  if (synchronizePosition) {
    const Vec3 target = netPosition_ + netVelocity_ * ahead;
    transform().SetPosition(glm::mix(transform().Position(), target, blend));
  }
  if (synchronizeRotation) {
    const Quat turn = glm::angleAxis(glm::radians(netTurnSpeed_ * ahead), Vec3(0, 1, 0));
    const Quat target = glm::normalize(turn * netRotation_);
    transform().SetRotation(glm::slerp(transform().Rotation(), target, blend));
  }
}

}  // namespace gb
