#pragma once
// Bullet objects behind the physics components. Included only by platform/physics .cpp
// files: nothing outside this folder sees a Bullet header.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <utility>
#include <vector>

#include "common/MathTypes.h"

namespace gb {

class PhysicsWorld;

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat FromBt(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// What the world made for one collider.
struct ColliderBody {
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCompoundShape> compound;  // holds `shape` at the collider's centre
  std::unique_ptr<btCollisionObject> object;  // a btRigidBody when simulated
  bool dynamic = false;
  bool isStatic = false;
  bool trigger = false;
  int layer = 0;
  // The pose last given to Bullet or written back from it (object origin for bodies,
  // capsule centre for character controllers).
  Vec3 position{0.0f};
  Quat rotation = kIdentityRotation;
};

// Rejects pairs by the world's rules before Bullet makes them.
class PairFilter : public btOverlapFilterCallback {
 public:
  explicit PairFilter(const PhysicsWorld& world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

 private:
  const PhysicsWorld& world_;
};

// The dispatcher with our own near phase: trigger pairs get a cheap overlap test and are
// noted in `triggerOverlaps` (no contact manifold, no penetration depth); pairs in which
// nothing is simulated are skipped, as nothing would respond and no callback needs them.
class Dispatcher : public btCollisionDispatcher {
 public:
  explicit Dispatcher(btCollisionConfiguration* config);
  std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> triggerOverlaps;
};

// Whether two convex shapes (or single-child compounds of them) overlap.
bool ShapesOverlap(const btCollisionObject& a, const btCollisionObject& b);

struct BulletWorld {
  explicit BulletWorld(const PhysicsWorld& owner)
      : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config), filter(owner) {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Static colliders never move: only moving ones need their bounds refreshed.
    world.setForceUpdateAllAabbs(false);
  }
  btDefaultCollisionConfiguration config;
  Dispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;
  PairFilter filter;
};

}  // namespace gb
