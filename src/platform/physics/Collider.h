#pragma once
// Collider: a shape that takes part in the scene's physics world (PhysicsWorld).
//
// - A collider joins the world when it becomes active and enabled and leaves it when it
//   is disabled, deactivated or destroyed; a collider that left raises no callbacks
//   (not even an exit) and is not found by queries.
// - isTrigger: a volume that blocks nothing but raises OnTriggerEnter/Stay/Exit on the
//   components of both objects when another collider overlaps it (trigger or not).
// - isStatic: the collider never moves (floors, walls, props). Two static colliders never
//   meet, and a static collider's transform is read only when it joins the world (call
//   Rebuild after moving one). Every other collider follows its object's transform at
//   each physics step.
// - With an enabled Rigidbody on the same object the collider becomes a simulated body.
// - Shape fields are read when the collider joins the world; call Rebuild after changing
//   them at run time. The object's layer is followed at every step.
#include <cstdint>
#include <memory>

#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/physics/PhysicsMaterial.h"

class btCollisionShape;

namespace gb {

class PhysicsWorld;
class Rigidbody;
struct ColliderBody;

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger = false;
  bool isStatic = false;
  Vec3 center{0.0f};  // local offset of the shape from the object's origin
  PhysicsMaterial material;

  // The enabled Rigidbody on the same object, if any.
  Rigidbody* attachedRigidbody() const;
  // Whether the collider is part of the physics world now.
  bool InWorld() const;
  // Rebuilds the collider from its fields at the next step (or query).
  void Rebuild();
  // A number that identifies the collider in the world, stable for its lifetime.
  std::uint32_t Serial() const { return serial_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Builds the Bullet shape for the given world scale, centred at the shape's own origin.
  virtual std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const = 0;

 private:
  friend class PhysicsWorld;
  std::unique_ptr<ColliderBody> body_;
  PhysicsWorld* world_ = nullptr;
  std::uint32_t serial_ = 0;
  int index_ = -1;        // position in the world's list while registered
  int movingIndex_ = -1;  // position in the world's list of non-static bodies, if there
  bool queued_ = false;   // waiting in the world's list of colliders to (re)build
};

}  // namespace gb
