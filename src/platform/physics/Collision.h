#pragma once
// What the physics callbacks and queries hand back.
#include "common/MathTypes.h"

namespace gb {

class Collider;
class Rigidbody;
class GameObject;

// The other side of a new contact, given to OnCollisionEnter. Valid during the callback.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  GameObject* gameObject = nullptr;  // its object
  Rigidbody* rigidbody = nullptr;    // its rigid body, if it has one
  Vec3 point{0.0f};                  // a contact point, world space
  Vec3 normal{0.0f};                 // contact normal, pointing from the other towards us
  Vec3 relativeVelocity{0.0f};       // our velocity minus the other's
};

// The first thing a sweep or a ray met.
struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point{0.0f};
  Vec3 normal{0.0f};      // surface normal of the hit collider, pointing back at the query
  float distance = 0.0f;  // along the query direction from its origin
};

// Whether a query sees trigger volumes.
enum class QueryTriggerInteraction { Ignore, Collide };

// What a character controller's move touched (bits).
enum CollisionFlags : unsigned {
  kCollisionNone = 0,
  kCollisionSides = 1,
  kCollisionAbove = 2,
  kCollisionBelow = 4,
};

}  // namespace gb
