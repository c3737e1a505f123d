#pragma once
// CharacterController: an upright capsule collider that moves only when told to, with
// collisions: Move sweeps the capsule, slides along what it meets, steps over bumps up to
// stepOffset and snaps down onto the ground. It blocks other controllers and rigid
// bodies, and raises trigger callbacks like any collider. Disabled, it neither collides
// nor triggers and Move does nothing.
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace gb {

class CharacterController : public Collider {
 public:
  CharacterController();

  float radius = 0.5f;
  float height = 2.0f;       // full height, caps included; centred at `center`
  float stepOffset = 0.3f;   // highest step climbed without jumping
  float skinWidth = 0.02f;   // gap kept to what the capsule touches
  float slopeLimit = 45.0f;  // degrees; steeper ground does not count as ground

  // Moves by `motion` (world units), returns what was touched (CollisionFlags bits).
  unsigned Move(const Vec3& motion);
  bool isGrounded() const { return grounded_; }
  // Displacement of the last Move divided by that frame's time.
  Vec3 velocity() const { return velocity_; }
  unsigned collisionFlags() const { return flags_; }

  std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;

 private:
  friend class PhysicsWorld;
  bool grounded_ = false;
  Vec3 velocity_{0.0f};
  unsigned flags_ = kCollisionNone;
};

}  // namespace gb
