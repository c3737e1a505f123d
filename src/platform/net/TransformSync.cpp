/*
 * Sends an object's motion as a series of values and replays it smoothly on the copies.
 * OnNetSerialize works both ways: writing packs the transform and the hint from
 * SetSynchronizedValues, reading fills the net fields and restarts the time since the last packet.
 * Update then steers the transform towards a target extrapolated from those fields, but does
 * nothing before the first packet or when the view is ours.
 */
#include "platform/net/TransformSync.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

namespace {

constexpr float kCentimetres = 100.0f;
constexpr float kTenthDegrees = 10.0f;

std::int32_t Fixed(float value, float scale) {
  // Keeps the value inside the 32-bit range before the cast; at scale 100 the limit is 20,000,000
  // units.
  const float v = std::clamp(value * scale, -2.0e9f, 2.0e9f);
  return static_cast<std::int32_t>(std::lround(v));
}

void SendVec3(NetStream& stream, const Vec3& v, float scale) {
  stream.SendNext(Fixed(v.x, scale));
  stream.SendNext(Fixed(v.y, scale));
  stream.SendNext(Fixed(v.z, scale));
}

Vec3 ReceiveVec3(NetStream& stream, float scale) {
  const auto x = stream.ReceiveNext<std::int32_t>();
  const auto y = stream.ReceiveNext<std::int32_t>();
  const auto z = stream.ReceiveNext<std::int32_t>();
  return Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) / scale;
}

// A rotation about Y alone travels as its heading; any other as the quaternion.
void SendRotation(NetStream& stream, Quat q) {
  q = glm::normalize(q);
  if (std::abs(q.x) < 1e-4f && std::abs(q.z) < 1e-4f) {
    // For a turn of h about Y, q.y is sin(h/2) and q.w is cos(h/2). A heading of 270 degrees
    // becomes -90 through remainder and travels as -900.
    const float heading = glm::degrees(2.0f * std::atan2(q.y, q.w));
    stream.SendNext(Fixed(std::remainder(heading, 360.0f), kTenthDegrees));
  } else {
    stream.SendNext(q);
  }
}

Quat ReceiveRotation(NetStream& stream) {
  // The value's type is the marker: a quaternion is the full rotation, a whole number is a
  // heading.
  if (stream.NextIs<Quat>()) return stream.ReceiveNext<Quat>();
  const float heading = static_cast<float>(stream.ReceiveNext<std::int32_t>()) / kTenthDegrees;
  return glm::angleAxis(glm::radians(heading), Vec3(0, 1, 0));
}

}  // namespace

void TransformSync::OnNetSerialize(NetStream& stream) {
  if (stream.IsWriting()) {
    if (synchronizePosition) SendVec3(stream, transform().Position(), kCentimetres);
    if (synchronizeRotation) SendRotation(stream, transform().Rotation());
    SendVec3(stream, velocity_, kCentimetres);
    stream.SendNext(Fixed(turnSpeed_, 1.0f));
    return;
  }
  // Reads must follow the write order, and both ends need the same synchronize flags, or the later
  // values shift.
  const Vec3 position = synchronizePosition ? ReceiveVec3(stream, kCentimetres) : netPosition_;
  const Quat rotation = synchronizeRotation ? ReceiveRotation(stream) : netRotation_;
  const Vec3 velocity = ReceiveVec3(stream, kCentimetres);
  const float turn = static_cast<float>(stream.ReceiveNext<std::int32_t>());
  // Everything is read into locals first, so a failed read leaves the last good state in place.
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
    // At 60 frames a second and smoothing 15, blend is 1 - e^-0.25, so about 22% of the gap closes
    // each frame.
    transform().SetPosition(glm::mix(transform().Position(), target, blend));
  }
  if (synchronizeRotation) {
    const Quat turn = glm::angleAxis(glm::radians(netTurnSpeed_ * ahead), Vec3(0, 1, 0));
    const Quat target = glm::normalize(turn * netRotation_);
    transform().SetRotation(glm::slerp(transform().Rotation(), target, blend));
  }
}

}  // namespace gb
