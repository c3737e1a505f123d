#pragma once
// Rigidbody: makes the Collider on the same object a simulated body that the physics
// step moves (gravity, velocity, bounces); the step writes the body's pose back to the
// object's transform. Setting the transform from code teleports the body. Bounciness and
// friction are the collider's material. Rigid bodies never fall asleep, so a resting
// body keeps raising trigger callbacks.
#include "common/MathTypes.h"
#include "platform/engine/Component.h"

namespace gb {

class Collider;

class Rigidbody : public Component {
 public:
  float mass = 1.0f;
  bool useGravity = true;
  // Kinematic: follows its transform like a collider without a body.
  bool isKinematic = false;
  float drag = 0.0f;          // linear damping, 0..1
  float angularDrag = 0.05f;  // angular damping, 0..1
  bool freezeRotation = false;

  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void SetAngularVelocity(const Vec3& v);
  // An instant change of velocity by impulse / mass.
  void AddImpulse(const Vec3& impulse);

  // The collider this body moves, or null.
  Collider* collider() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  // Values given before the body exists in the world; applied when it is built.
  Vec3 pendingVelocity_{0.0f};
  Vec3 pendingAngularVelocity_{0.0f};
};

}  // namespace gb
