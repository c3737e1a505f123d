#pragma once
// TransformSync: sends its object's world position and rotation in the state stream and
// moves the other copies smoothly towards what arrives. The controller tells it the
// current velocity and turn speed (SetSynchronizedValues); readers extrapolate with that
// hint between packets, so a copy keeps moving instead of stopping at every packet.
// A copy that is more than teleportDistance off jumps instead of gliding.
//
// On the wire the state is whole numbers, and only what changed travels (see NetClient):
// position in centimetres, velocity in centimetres a second, a rotation about Y alone as
// its heading in tenths of a degree (any other rotation as it is), the turn speed in
// degrees a second. Sent sendRate times a second: the velocity hint carries a copy between
// packets.
#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/net/NetObserver.h"

namespace gb {

class NetworkView;

class TransformSync : public Component, public NetObserver {
 public:
  bool synchronizePosition = true;
  bool synchronizeRotation = true;
  // How fast a copy closes the gap to its target, per second (higher: snappier).
  float smoothing = 15.0f;
  float teleportDistance = 5.0f;
  // Extrapolation with the velocity hint stops this long after the last packet.
  float maxExtrapolation = 0.25f;
  // State sends a second (the client's rate when higher than its own).
  float sendRate = 10.0f;

  // Controller side: the velocity (units per second) and turn speed (degrees per second
  // about Y) the object moves with now.
  void SetSynchronizedValues(const Vec3& velocity, float turn_speed);
  const Vec3& Velocity() const { return velocity_; }

  void Awake() override;
  void Update() override;
  void OnNetSerialize(NetStream& stream) override;
  float PreferredSendRate() const override { return sendRate; }

  // Reader side: where the latest packet put the object (before extrapolation).
  const Vec3& NetworkPosition() const { return netPosition_; }
  const Quat& NetworkRotation() const { return netRotation_; }
  bool HasReceived() const { return received_; }

 private:
  NetworkView* view_ = nullptr;
  Vec3 velocity_{0.0f};
  float turnSpeed_ = 0.0f;
  bool received_ = false;
  Vec3 netPosition_{0.0f};
  Quat netRotation_{1, 0, 0, 0};
  Vec3 netVelocity_{0.0f};
  float netTurnSpeed_ = 0.0f;
  float sinceReceived_ = 0.0f;
};

}  // namespace gb
