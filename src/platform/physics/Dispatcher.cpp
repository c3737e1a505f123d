#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "platform/physics/BulletBody.h"

namespace gb {
namespace {

bool IsTrigger(const btCollisionObject* o) {
  return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// The convex shape of an object and its world pose, looking through a compound of one.
const btConvexShape* ConvexOf(const btCollisionObject& o, btTransform& pose) {
  const btCollisionShape* shape = o.getCollisionShape();
  pose = o.getWorldTransform();
  if (shape->isCompound()) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    if (compound->getNumChildShapes() != 1) return nullptr;
    pose = pose * compound->getChildTransform(0);
    shape = compound->getChildShape(0);
  }
  return shape->isConvex() ? static_cast<const btConvexShape*>(shape) : nullptr;
}

void NearPhase(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!dispatcher.needsCollision(a, b)) return;
  if (IsTrigger(a) || IsTrigger(b)) {
    if (ShapesOverlap(*a, *b)) static_cast<Dispatcher&>(dispatcher).triggerOverlaps.emplace_back(a, b);
    return;
  }
  if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

}  // namespace

Dispatcher::Dispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
  setNearCallback(&NearPhase);
}

bool ShapesOverlap(const btCollisionObject& a, const btCollisionObject& b) {
  btTransform pa;
  btTransform pb;
  const btConvexShape* sa = ConvexOf(a, pa);
  const btConvexShape* sb = ConvexOf(b, pb);
  if (sa == nullptr || sb == nullptr) return false;
  // GJK on the shapes' cores (spheres and capsules are a point and a segment grown by
  // their margin, boxes a slightly smaller box grown by theirs): they overlap when the
  // cores are closer than the two margins. No penetration depth is needed, so the costly
  // expanding-polytope step never runs.
  btGjkEpaSolver2::sResults r;
  if (!btGjkEpaSolver2::Distance(sa, pa, sb, pb, btVector3(1, 0, 0), r)) return true;
  return (r.witnesses[0] - r.witnesses[1]).length() < sa->getMargin() + sb->getMargin();
}

}  // namespace gb
