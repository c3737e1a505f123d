/*
 * Ties a collider's lifecycle to the scene's physics world: enabling registers it, disabling
 * unregisters it, and destruction makes the world forget it.
 */
#include "platform/physics/Collider.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/physics/BulletBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace gb {

Collider::Collider() = default;

Collider::~Collider() {
  // A collider removed without OnDestroy (its scene torn down before Awake) still leaves.
  if (world_ != nullptr) world_->Forget(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  Rigidbody* body = gameObject().GetComponent<Rigidbody>();
  // A disabled or inactive Rigidbody counts as none.
  return body != nullptr && body->IsActiveAndEnabled() ? body : nullptr;
}

// Being registered is not enough: this stays false until the Bullet object exists.
bool Collider::InWorld() const { return world_ != nullptr && index_ >= 0 && body_ && body_->object; }

void Collider::Rebuild() {
  // With no world there is nothing to redo, as joining one reads the fields anyway.
  if (world_ != nullptr) world_->MarkDirty(*this);
}

void Collider::OnEnable() { PhysicsWorld::Of(scene()).Register(*this); }

void Collider::OnDisable() {
  if (world_ != nullptr) world_->Unregister(*this);
}

void Collider::OnDestroy() {
  if (PhysicsWorld* world = scene().Find<PhysicsWorld>()) world->Forget(*this);
}

}  // namespace gb
