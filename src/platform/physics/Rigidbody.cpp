/*
 * Passes velocity and impulse calls on to the scene's PhysicsWorld, which holds the live body
 * state. Reads look the world up with Find and return the pending fields when the scene has none.
 * Switching the component rebuilds the sibling collider, if there is one.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace gb {

Collider* Rigidbody::collider() const { return gameObject().GetComponent<Collider>(); }

Vec3 Rigidbody::velocity() const {
  if (PhysicsWorld* world = scene().Find<PhysicsWorld>()) return world->BodyVelocity(*this, false);
  return pendingVelocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
  // Kept here as well as sent to the world, so the value is not lost when no body is built yet.
  pendingVelocity_ = v;
  PhysicsWorld::Of(scene()).SetBodyVelocity(*this, v, false);
}

Vec3 Rigidbody::angularVelocity() const {
  if (PhysicsWorld* world = scene().Find<PhysicsWorld>()) return world->BodyVelocity(*this, true);
  return pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& v) {
  pendingAngularVelocity_ = v;
  PhysicsWorld::Of(scene()).SetBodyVelocity(*this, v, true);
}

void Rigidbody::AddImpulse(const Vec3& impulse) { PhysicsWorld::Of(scene()).ApplyImpulse(*this, impulse); }

// The collider turns into a body (or back) when this is switched.
void Rigidbody::OnEnable() {
  if (Collider* c = collider()) c->Rebuild();
}

void Rigidbody::OnDisable() {
  if (Collider* c = collider()) c->Rebuild();
}

}  // namespace gb
