/*
 * Runs one scene's collisions on top of Bullet: it mirrors colliders as Bullet objects, steps
 * them, and turns overlaps and contacts into component callbacks. Registered colliders wait in
 * dirty_ until a step or query calls ApplyPending, which builds their bodies. A step then copies
 * transforms into Bullet, simulates, writes dynamic poses back, gathers pairs and raises events by
 * comparing them with the pairs of the previous step. Queries and character moves share
 * QueryFilter and read the same Bullet world. A collider stores its own positions in colliders_
 * and moving_, so a change to either list must keep those indexes right.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "common/Log.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/BulletBody.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerNames.h"
#include "platform/physics/Rigidbody.h"

namespace gb {
namespace {

constexpr const char* kLayersResource = "Physics/Layers";
// A rigid-body contact counts as touching within this gap (Bullet keeps points a little
// beyond the surface).
constexpr float kTouchGap = 0.01f;

// Bounce and friction both go through here so that they mix alike: friction 0.6 against 0.2 gives
// 0.4.
btScalar AverageCombine(const btCollisionObject* a, const btCollisionObject* b, bool restitution) {
  return restitution ? 0.5f * (a->getRestitution() + b->getRestitution())
                     : 0.5f * (a->getFriction() + b->getFriction());
}
btScalar CombineRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return AverageCombine(a, b, true);
}
btScalar CombineFriction(const btCollisionObject* a, const btCollisionObject* b) { return AverageCombine(a, b, false); }

// Build stores the collider in the user pointer. A query's temporary probe has none and yields
// null, so callers check the result.
Collider* ColliderOf(const btCollisionObject* object) {
  return object == nullptr ? nullptr : static_cast<Collider*>(object->getUserPointer());
}

// Build sets this flag from isTrigger, so a later change of the field shows only after a rebuild.
bool IsTriggerObject(const btCollisionObject* object) {
  return (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// Bullet's filter fields are signed. Layer 31 turns into a negative number, so a masked result
// must be compared with 0 for inequality, not for being greater.
int AsGroup(LayerBits bits) { return static_cast<int>(bits); }

// The filter shared by every query: the query's own layer mask, triggers on request,
// never the querying collider, never a collider that is on its way out.
struct QueryFilter {
  const PhysicsWorld* world = nullptr;
  const Collider* self = nullptr;
  bool triggers = false;
  // Borrowed, so it must outlive the query. The lookup is a binary search and would miss entries
  // in an unsorted list.
  const std::vector<Collider*>* skip = nullptr;  // sorted by address

  bool Accepts(const btCollisionObject* object) const {
    const Collider* c = ColliderOf(object);
    // A collider that went inactive can keep its Bullet object until the next step removes it, so
    // its state is asked here.
    if (c == nullptr || c == self || !c->IsActiveAndEnabled()) return false;
    if (skip != nullptr && std::binary_search(skip->begin(), skip->end(), c)) return false;
    if (!triggers && IsTriggerObject(object)) return false;
    // Ignored pairs matter only to a query made on behalf of a collider; plain casts and overlaps
    // leave `self` null and still find them.
    if (self != nullptr && world->IsIgnored(*self, *c)) return false;
    return true;
  }
};

// Keeps the closest accepted hit of a shape sweep. With opposingOnly it also drops surfaces that
// the shape slides along or moves away from.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btVector3& from, const btVector3& to, QueryFilter f, bool opposing_only)
      : ClosestConvexResultCallback(from, to), filter(f), opposingOnly(opposing_only), direction(to - from) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return ClosestConvexResultCallback::needsCollision(proxy) &&
           filter.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normal_in_world) override {
    if (opposingOnly) {
      // A mover may always leave what it touches: only surfaces that face the motion stop it.
      const btVector3 n = normal_in_world
                              ? result.m_hitNormalLocal
                              : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
      // Returning without calling the base leaves the closest fraction alone, so surfaces further
      // on can still be found. A capsule on a floor with normal (0, 1, 0) moving by (1, 0, 0) has
      // dot 0 and passes; moving by (0, -0.3, 0) it has dot -0.3 and is stopped.
      if (n.dot(direction) > -1e-5f) return 1.0f;
    }
    return ClosestConvexResultCallback::addSingleResult(result, normal_in_world);
  }

  QueryFilter filter;
  bool opposingOnly;
  btVector3 direction;
};

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, QueryFilter f)
      : ClosestRayResultCallback(from, to), filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return ClosestRayResultCallback::needsCollision(proxy) &&
           filter.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  QueryFilter filter;
};

// Collects the colliders that overlap a probe. The result comes through `found`, in the order
// Bullet reports contacts, so a caller that needs a stable order must sort it.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  OverlapCallback(const btCollisionObject* probe, QueryFilter f) : probe(probe), filter(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return ContactResultCallback::needsCollision(proxy) &&
           filter.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    // The probe may arrive on either side of the pair, so the other object is picked by comparing
    // addresses.
    const btCollisionObject* other =
        a->getCollisionObject() == probe ? b->getCollisionObject() : a->getCollisionObject();
    // Bullet also reports points that are close but still apart; a positive distance is a gap, not
    // an overlap.
    if (point.getDistance() > 0.0f) return 0.0f;
    if (Collider* c = ColliderOf(other)) {
      // One collider can produce several contact points and must be listed once.
      if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    }
    return 0.0f;
  }
  const btCollisionObject* probe;
  QueryFilter filter;
  std::vector<Collider*> found;
};

// The capsule centre of a controller, from its object's pose.
Vec3 ControllerCentre(const CharacterController& cc) {
  // The offset turns with the object but is not scaled, to match a capsule that ignores scale. An
  // unrotated object at (0, 1, 0) with center (0, 0.5, 0) gives (0, 1.5, 0).
  const Transform& t = cc.transform();
  return t.Position() + t.Rotation() * cc.center;
}

}  // namespace

// Both sides must accept the other's layer. Bullet asks this when it is about to add a pair and
// then keeps the pair, so a later change of the rules needs a proxy refresh or an explicit pair
// removal to take effect.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if ((p0->m_collisionFilterGroup & p1->m_collisionFilterMask) == 0) return false;
  if ((p1->m_collisionFilterGroup & p0->m_collisionFilterMask) == 0) return false;
  const Collider* a = ColliderOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
  const Collider* b = ColliderOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
  if (a == nullptr || b == nullptr) return true;
  return world_.NeedsBroadphasePair(*a, *b);
}

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), bullet_(std::make_unique<BulletWorld>(*this)) {
  // These two hooks are globals of Bullet, shared by every world in the process. Each world
  // installs the same functions, so the order in which worlds are made does not matter.
  gCalculateCombinedRestitutionCallback = &CombineRestitution;
  gCalculateCombinedFrictionCallback = &CombineFriction;
  bullet_->world.setGravity(ToBt(gravity_));
  // Without the resource, or after a load error, matrix_ keeps its default in which all layers
  // meet. The layer names must be in place by now, as the text is resolved once, here.
  if (auto text = scene.client().resources().LoadText(kLayersResource)) {
    if (auto error = matrix_.LoadToml(*text, kLayersResource, scene.client().Get<LayerNames>())) {
      log::Error("Physics layers not loaded: {}", *error);
    }
  }
  scene.AddSystem(this);
}

// Takes the world out of the scene's systems first, then empties colliders_ from the back. Each
// Forget removes one entry and its Bullet object, which has to happen while bullet_ still exists.
PhysicsWorld::~PhysicsWorld() {
  scene_.RemoveSystem(this);
  while (!colliders_.empty()) Forget(*colliders_.back());
  for (Collider* c : dirty_) c->queued_ = false;
}

// Bullet keeps a gravity value per rigid body, so the bodies are updated along with the world.
// Bodies flagged in Build because useGravity was off keep their zero.
void PhysicsWorld::SetGravity(const Vec3& g) {
  gravity_ = g;
  bullet_->world.setGravity(ToBt(g));
  for (Collider* c : colliders_) {
    if (c->body_ && c->body_->dynamic) {
      auto* rb = static_cast<btRigidBody*>(c->body_->object.get());
      if ((rb->getFlags() & BT_DISABLE_WORLD_GRAVITY) == 0) rb->setGravity(ToBt(g));
    }
  }
}

// Cached pairs were accepted under the old table, so the proxies are refreshed to have the pairs
// made anew.
void PhysicsWorld::SetMatrix(const CollisionMatrix& matrix) {
  matrix_ = matrix;
  RefreshAllProxies();
}

// Acts on whole layers, next to the per-pair set of IgnoreCollision: lifting one kind of ignore
// leaves the other in force.
void PhysicsWorld::IgnoreLayerCollision(int layer_a, int layer_b, bool ignore) {
  matrix_.Set(layer_a, layer_b, !ignore);
  RefreshAllProxies();
}

// The counter is shared by all worlds, so a serial stays unique when a collider changes worlds. It
// starts at 1 because 0 means that no serial was given yet.
std::uint32_t PhysicsWorld::NextSerial() {
  static std::atomic<std::uint32_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Gives the same key for (a, b) and (b, a) by putting the smaller serial in the upper half:
// serials 7 and 3 give (3 << 32) | 7. Both colliders need a serial first, or unrelated pairs would
// share keys.
std::uint64_t PhysicsWorld::PairKey(const Collider& a, const Collider& b) {
  const std::uint64_t lo = std::min(a.serial_, b.serial_);
  const std::uint64_t hi = std::max(a.serial_, b.serial_);
  return (lo << 32u) | hi;
}

void PhysicsWorld::IgnoreCollision(const Collider& a, const Collider& b, bool ignore) {
  if (&a == &b) return;
  // Serials are handed out on first registration; an ignore may come before that.
  auto& ma = const_cast<Collider&>(a);
  auto& mb = const_cast<Collider&>(b);
  if (ma.serial_ == 0) ma.serial_ = NextSerial();
  if (mb.serial_ == 0) mb.serial_ = NextSerial();
  const std::uint64_t key = PairKey(a, b);
  // Proxies exist only for built colliders. For the others the stored key is enough, as the pair
  // filter reads it when they are added.
  btBroadphaseProxy* pa = a.InWorld() ? a.body_->object->getBroadphaseHandle() : nullptr;
  btBroadphaseProxy* pb = b.InWorld() ? b.body_->object->getBroadphaseHandle() : nullptr;
  if (ignore) {
    if (!ignored_.insert(key).second) return;
    if (pa != nullptr && pb != nullptr) {
      // The pair filter is asked only about new pairs, so one that Bullet already holds must be
      // removed by hand.
      bullet_->world.getPairCache()->removeOverlappingPair(pa, pb, &bullet_->dispatcher);
    }
    // An ignored pair raises nothing more, not even an exit.
    std::erase_if(triggerPairs_, [key](const Pair& p) { return p.key == key; });
    std::erase_if(contactPairs_, [key](const Pair& p) { return p.key == key; });
  } else {
    // The key has to be gone before the pair is added below, because adding it asks the pair
    // filter, which consults ignored_.
    if (ignored_.erase(key) == 0) return;
    // Bullet only looks for new pairs when a bound moves; two resting colliders would not
    // meet again without this.
    if (pa != nullptr && pb != nullptr &&
        TestAabbAgainstAabb2(pa->m_aabbMin, pa->m_aabbMax, pb->m_aabbMin, pb->m_aabbMax)) {
      bullet_->world.getPairCache()->addOverlappingPair(pa, pb);
    }
  }
}

bool PhysicsWorld::IsIgnored(const Collider& a, const Collider& b) const {
  if (ignored_.empty() || a.serial_ == 0 || b.serial_ == 0) return false;
  return ignored_.count(PairKey(a, b)) != 0;
}

// Holds the pair rules that layers cannot express. PairFilter calls it after the layer test.
bool PhysicsWorld::NeedsBroadphasePair(const Collider& a, const Collider& b) const {
  // A body not stored yet counts as not static. That fits dynamic bodies, which Build adds to
  // Bullet before it assigns body_.
  if (a.body_ && b.body_ && a.body_->isStatic && b.body_->isStatic) return false;
  // An object's own colliders (a character's capsule and its pickup volume) never meet.
  if (&a.gameObject() == &b.gameObject()) return false;
  return !IsIgnored(a, b);
}

// ---- registration ----------------------------------------------------------------------

void PhysicsWorld::Register(Collider& collider) {
  // Registering twice is harmless. The body is not built here but at the next step or query, so
  // shape fields set right after enabling are still read.
  if (collider.world_ == this && collider.index_ >= 0) return;
  collider.world_ = this;
  if (collider.serial_ == 0) collider.serial_ = NextSerial();
  collider.index_ = static_cast<int>(colliders_.size());
  colliders_.push_back(&collider);
  MarkDirty(collider);
}

// Undoes Register: body, remembered pairs, list entry and queue entry all go. Dropping the pairs
// is what keeps a leaving collider from raising an exit later.
void PhysicsWorld::Unregister(Collider& collider) {
  if (collider.world_ != this || collider.index_ < 0) return;
  RemoveBody(collider);
  DropPairsOf(collider);
  const auto i = static_cast<std::size_t>(collider.index_);
  colliders_[i] = colliders_.back();
  // The last collider fills the gap: removing A from [A, B, C] leaves [C, B] with C at index 0. If
  // the collider is itself the last, this writes its old index, so the reset to -1 must come
  // afterwards.
  colliders_[i]->index_ = static_cast<int>(i);
  colliders_.pop_back();
  collider.index_ = -1;
  collider.world_ = nullptr;
  if (collider.queued_) {
    // A pointer left in dirty_ would be followed by the next ApplyPending, when the collider may
    // be gone.
    std::erase(dirty_, &collider);
    collider.queued_ = false;
  }
}

// Goes further than Unregister: it also erases the collider's ignored pairs, which otherwise
// survive a disable and enable.
void PhysicsWorld::Forget(Collider& collider) {
  if (collider.world_ == this) Unregister(collider);
  if (collider.serial_ != 0 && !ignored_.empty()) {
    const std::uint64_t s = collider.serial_;
    // A serial can sit in either half of a key, depending on whether the partner's is larger, so
    // both halves are compared.
    std::erase_if(ignored_, [s](std::uint64_t key) { return (key >> 32u) == s || (key & 0xFFFFFFFFu) == s; });
  }
}

// queued_ keeps a collider from entering dirty_ twice, so several changes before a step cost one
// rebuild.
void PhysicsWorld::MarkDirty(Collider& collider) {
  if (collider.world_ != this || collider.index_ < 0 || collider.queued_) return;
  collider.queued_ = true;
  dirty_.push_back(&collider);
}

// Builds what is waiting first, so that a collider enabled a moment ago is counted.
std::size_t PhysicsWorld::ColliderCount() {
  ApplyPending();
  std::size_t n = 0;
  for (Collider* c : colliders_) n += c->InWorld() ? 1 : 0;
  return n;
}

// Reads the collider itself, so the pointer must still be valid. It detects colliders that left
// this world or were switched off, not freed memory.
bool PhysicsWorld::Alive(const Collider* collider) const {
  return collider != nullptr && collider->world_ == this && collider->index_ >= 0 && collider->IsActiveAndEnabled();
}

// Decides whether Build makes a simulated body. A character controller never gets one, even beside
// a Rigidbody, since Move alone drives it; a kinematic Rigidbody gives null too.
Rigidbody* PhysicsWorld::DynamicBodyOf(const Collider& collider) const {
  if (dynamic_cast<const CharacterController*>(&collider) != nullptr) return nullptr;
  Rigidbody* rb = collider.attachedRigidbody();
  return rb != nullptr && !rb->isKinematic ? rb : nullptr;
}

void PhysicsWorld::ApplyPending() {
  // Index loop: building never queues, but keep it safe against growth.
  for (std::size_t i = 0; i < dirty_.size(); ++i) {
    Collider* c = dirty_[i];
    // Cleared before the build, so that a MarkDirty made during it would queue the collider again
    // and the loop would still reach the new entry.
    c->queued_ = false;
    if (c->world_ == this && c->index_ >= 0) Build(*c);
  }
  dirty_.clear();
}

// Turns the collider's current fields and transform into a Bullet object. It makes the shape,
// wraps it in a compound if it is off centre, then adds either a rigid body or a plain static or
// kinematic object.
void PhysicsWorld::Build(Collider& collider) {
  // Only the body is replaced; remembered pairs stay. A trigger overlap that lasts through a
  // rebuild therefore goes on as a stay instead of a new enter.
  RemoveBody(collider);
  if (!collider.IsActiveAndEnabled()) return;
  auto body = std::make_unique<ColliderBody>();
  const Transform& t = collider.transform();
  const auto* controller = dynamic_cast<const CharacterController*>(&collider);
  const Vec3 scale = t.LossyScale();
  body->shape = collider.MakeShape(scale);
  btCollisionShape* shape = body->shape.get();
  if (controller != nullptr) {
    // Upright capsule at its centre, never rotated.
    body->position = ControllerCentre(*controller);
    body->rotation = kIdentityRotation;
  } else {
    body->position = t.Position();
    body->rotation = t.Rotation();
    const Vec3 offset = collider.center * scale;
    if (offset != Vec3(0.0f)) {
      // The compound lets the Bullet object keep the transform's origin while the shape sits
      // beside it. center (0, 1, 0) at scale 2 gives the offset (0, 2, 0); the object's rotation
      // is applied by the pose. The compound only points at the child, so body->shape must live as
      // long.
      body->compound = std::make_unique<btCompoundShape>(false, 1);
      body->compound->addChildShape(btTransform(btQuaternion::getIdentity(), ToBt(offset)), shape);
      shape = body->compound.get();
    }
  }
  const btTransform pose(ToBt(body->rotation), ToBt(body->position));
  body->layer = collider.gameObject().Layer();
  body->trigger = collider.isTrigger;
  const int group = AsGroup(LayerMask::Bit(body->layer));
  const int mask = AsGroup(matrix_.MaskOf(body->layer));

  if (Rigidbody* rb = DynamicBodyOf(collider)) {
    // A mass of 0 would make the body static in Bullet, so zero and negative values are raised to
    // a small positive one.
    const float mass = std::max(rb->mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = pose;
    info.m_friction = collider.material.friction;
    info.m_restitution = collider.material.bounciness;
    info.m_linearDamping = std::clamp(rb->drag, 0.0f, 1.0f);
    info.m_angularDamping = std::clamp(rb->angularDrag, 0.0f, 1.0f);
    auto rigid = std::make_unique<btRigidBody>(info);
    // Keeps the body from falling asleep, so velocities and impulses set from code act without
    // waking it first.
    rigid->setActivationState(DISABLE_DEACTIVATION);
    if (rb->freezeRotation) rigid->setAngularFactor(0.0f);
    if (collider.isTrigger)
      rigid->setCollisionFlags(rigid->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    rigid->setUserPointer(&collider);
    bullet_->world.addRigidBody(rigid.get(), group, mask);
    if (!rb->useGravity) {
      // Comes after addRigidBody, which gives the body the world's gravity. The flag also tells
      // SetGravity to leave this body alone.
      rigid->setFlags(rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      rigid->setGravity(btVector3(0, 0, 0));
    }
    // Motion saved by RemoveBody, or requested while there was no simulated body, enters the
    // simulation here.
    rigid->setLinearVelocity(ToBt(rb->pendingVelocity_));
    rigid->setAngularVelocity(ToBt(rb->pendingAngularVelocity_));
    body->dynamic = true;
    body->object = std::move(rigid);
  } else {
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(shape);
    object->setWorldTransform(pose);
    object->setFriction(collider.material.friction);
    object->setRestitution(collider.material.bounciness);
    int flags = object->getCollisionFlags();
    if (collider.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // A controller is never static, whatever the field says, as it has to follow Move.
    body->isStatic = collider.isStatic && controller == nullptr;
    if (body->isStatic) {
      flags |= btCollisionObject::CF_STATIC_OBJECT;
      object->setActivationState(ISLAND_SLEEPING);
    } else {
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      object->setActivationState(DISABLE_DEACTIVATION);
    }
    object->setCollisionFlags(flags);
    object->setUserPointer(&collider);
    collider.body_ = std::move(body);  // the pair filter reads isStatic while adding
    collider.body_->object = std::move(object);
    bullet_->world.addCollisionObject(collider.body_->object.get(), group, mask);
    // Static colliders stay out of moving_, which is what lets SyncPoses skip them in an ordinary
    // step.
    if (!collider.body_->isStatic) AddMoving(collider);
    return;
  }
  collider.body_ = std::move(body);
  AddMoving(collider);
}

// Takes the object out of Bullet before freeing it, as Bullet holds plain pointers to the object
// and its shape. The collider stays registered and can be built again.
void PhysicsWorld::RemoveBody(Collider& collider) {
  RemoveMoving(collider);
  if (!collider.body_) return;
  ColliderBody& body = *collider.body_;
  if (body.object) {
    if (body.dynamic) {
      auto* rigid = static_cast<btRigidBody*>(body.object.get());
      // Velocities are saved on the Rigidbody, where the next Build reads them back.
      if (Rigidbody* rb = collider.gameObject().GetComponent<Rigidbody>()) {
        // Keep the motion across a rebuild (a layer or shape change mid-flight).
        rb->pendingVelocity_ = FromBt(rigid->getLinearVelocity());
        rb->pendingAngularVelocity_ = FromBt(rigid->getAngularVelocity());
      }
      bullet_->world.removeRigidBody(rigid);
    } else {
      bullet_->world.removeCollisionObject(body.object.get());
    }
  }
  collider.body_.reset();
}

void PhysicsWorld::RefreshAllProxies() {
  for (Collider* c : colliders_) {
    if (!c->InWorld()) continue;
    btCollisionObject* o = c->body_->object.get();
    // The refresh makes a new proxy from the old one's filter values, so they are written first.
    // Fetch the broadphase handle again afterwards, as the old one is no longer valid.
    o->getBroadphaseHandle()->m_collisionFilterGroup = AsGroup(LayerMask::Bit(c->body_->layer));
    o->getBroadphaseHandle()->m_collisionFilterMask = AsGroup(matrix_.MaskOf(c->body_->layer));
    bullet_->world.refreshBroadphaseProxy(o);
  }
}

void PhysicsWorld::DropPairsOf(const Collider& collider) {
  const Collider* c = &collider;
  // Erasing keeps the order, and both lists must stay sorted by key for the comparison in
  // RaiseEvents.
  std::erase_if(triggerPairs_, [c](const Pair& p) { return p.a == c || p.b == c; });
  std::erase_if(contactPairs_, [c](const Pair& p) { return p.a == c || p.b == c; });
}

// ---- the step --------------------------------------------------------------------------

void PhysicsWorld::FixedStep(float fixed_dt) {
  // The order matters: new bodies are built before poses are synced, dynamic poses reach the
  // transforms before callbacks read them, and callbacks run last because they may change the
  // world.
  ApplyPending();
  SyncPoses();
  // The near phase only appends during a step, so overlaps of the previous step would otherwise be
  // seen again.
  bullet_->dispatcher.triggerOverlaps.clear();
  // Time step and substep are equal with a limit of one, so Bullet advances by one substep and
  // does not split or interpolate the time itself.
  bullet_->world.stepSimulation(fixed_dt, 1, fixed_dt);
  WriteBackBodies();
  // Scratch lists kept between steps, so that a step does not allocate once warmed up.
  scratchTriggers_.clear();
  scratchContacts_.clear();
  GatherPairs(scratchTriggers_, scratchContacts_);
  RaiseEvents(scratchTriggers_, scratchContacts_);
}

void PhysicsWorld::SyncPoses() {
  // A static collider needs a look only when it was destroyed (it leaves) or its layer
  // changed; either bumps the client's object-change count. Otherwise only the moving
  // ones can have anything to sync, so a level's static pieces cost nothing per step.
  const std::uint64_t changes = scene_.client().ObjectChanges();
  std::vector<Collider*>& list = changes != syncedChanges_ ? colliders_ : moving_;
  // Stored before the loop, so a change counted while it runs leads to another full pass at the
  // next step.
  syncedChanges_ = changes;
  // Backwards: leaving swaps the last collider into the freed place.
  for (std::size_t i = list.size(); i-- > 0;) {
    if (i >= list.size()) continue;
    SyncPose(*list[i]);
  }
}

// Carries one collider's layer and pose from its object into Bullet, or unregisters it if it is no
// longer active.
void PhysicsWorld::SyncPose(Collider& collider) {
  Collider* c = &collider;
  if (!c->IsActiveAndEnabled()) {
    Unregister(*c);  // destroyed this frame: leaves now, before its OnDisable
    return;
  }
  if (!c->body_ || !c->body_->object) return;
  ColliderBody& body = *c->body_;
  btCollisionObject* o = body.object.get();
  const int layer = c->gameObject().Layer();
  if (layer != body.layer) {
    body.layer = layer;
    // The group and mask must be set before the refresh, which makes the pairs again from them.
    o->getBroadphaseHandle()->m_collisionFilterGroup = AsGroup(LayerMask::Bit(layer));
    o->getBroadphaseHandle()->m_collisionFilterMask = AsGroup(matrix_.MaskOf(layer));
    bullet_->world.refreshBroadphaseProxy(o);
  }
  // A static collider follows layer changes but not movement; its pose was fixed by Build.
  if (body.isStatic) return;
  const Transform& t = c->transform();
  Vec3 position;
  Quat rotation = kIdentityRotation;
  if (const auto* cc = dynamic_cast<const CharacterController*>(c)) {
    position = ControllerCentre(*cc);
  } else {
    position = t.Position();
    rotation = t.Rotation();
  }
  // An exact comparison works because the stored pose is what the transform returned before. For a
  // dynamic body, a difference means that code moved the object since the write-back.
  if (position == body.position && rotation == body.rotation) return;
  // Moved by code since the last step (or a teleported body).
  body.position = position;
  body.rotation = rotation;
  o->setWorldTransform(btTransform(ToBt(rotation), ToBt(position)));
  // A rigid body has a second pose for interpolation, which is moved along so that the two agree.
  // The velocity is left as it is.
  if (body.dynamic) static_cast<btRigidBody*>(o)->setInterpolationWorldTransform(o->getWorldTransform());
}

void PhysicsWorld::AddMoving(Collider& collider) {
  if (collider.movingIndex_ >= 0) return;
  collider.movingIndex_ = static_cast<int>(moving_.size());
  moving_.push_back(&collider);
}

// Swaps the last entry into the gap as Unregister does, and likewise resets the own index last,
// for the case that the collider was the last entry.
void PhysicsWorld::RemoveMoving(Collider& collider) {
  if (collider.movingIndex_ < 0) return;
  const auto i = static_cast<std::size_t>(collider.movingIndex_);
  moving_[i] = moving_.back();
  moving_[i]->movingIndex_ = static_cast<int>(i);
  moving_.pop_back();
  collider.movingIndex_ = -1;
}

// Copies simulated poses to the transforms. Static and kinematic colliders are skipped, as there
// the transform is the source.
void PhysicsWorld::WriteBackBodies() {
  for (Collider* c : colliders_) {
    if (!c->body_ || !c->body_->dynamic) continue;
    const btTransform& pose = c->body_->object->getWorldTransform();
    c->body_->position = FromBt(pose.getOrigin());
    c->body_->rotation = glm::normalize(FromBt(pose.getRotation()));
    c->transform().SetPositionAndRotation(c->body_->position, c->body_->rotation);
    // The transform normalises and may round: remember what it holds, so the next
    // step does not take it for a teleport.
    c->body_->position = c->transform().Position();
    c->body_->rotation = c->transform().Rotation();
  }
}

// Fills both lists with one entry per pair, sorted by key. In an entry `a` has the lower serial
// and the normal points from `b` towards `a`; RaiseEvents and Deliver depend on this.
void PhysicsWorld::GatherPairs(std::vector<Pair>& triggers, std::vector<Pair>& contacts) const {
  // Trigger overlaps were noted by the near phase; contacts of bodies are in manifolds.
  for (const auto& [o0, o1] : bullet_->dispatcher.triggerOverlaps) {
    Collider* c0 = ColliderOf(o0);
    Collider* c1 = ColliderOf(o1);
    if (c0 == nullptr || c1 == nullptr || c0 == c1) continue;
    Pair pair{PairKey(*c0, *c1), c0, c1};
    if (c1->serial_ < c0->serial_) std::swap(pair.a, pair.b);
    triggers.push_back(pair);
  }
  btCollisionDispatcher& d = bullet_->dispatcher;
  const int count = d.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    if (IsTriggerObject(m->getBody0()) || IsTriggerObject(m->getBody1())) continue;
    Collider* c0 = ColliderOf(m->getBody0());
    Collider* c1 = ColliderOf(m->getBody1());
    if (c0 == nullptr || c1 == nullptr || c0 == c1) continue;
    if (!c0->body_->dynamic && !c1->body_->dynamic) continue;
    // The deepest point stands for the whole contact. Distances 0.004, -0.02 and 0.001 pick the
    // second, as negative means penetration.
    int deepest = 0;
    for (int p = 1; p < points; ++p) {
      if (m->getContactPoint(p).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = p;
    }
    const btManifoldPoint& pt = m->getContactPoint(deepest);
    // Even the closest point may still be a gap: at 0.02 the pair does not count as touching yet.
    if (pt.getDistance() > kTouchGap) continue;
    // normalWorldOnB points from body 1 towards body 0.
    Pair pair{PairKey(*c0, *c1), c0, c1, FromBt(pt.getPositionWorldOnB()), FromBt(pt.m_normalWorldOnB)};
    if (c1->serial_ < c0->serial_) {
      std::swap(pair.a, pair.b);
      // With the sides swapped the normal is flipped, so that it still points towards `a`.
      pair.normal = -pair.normal;
    }
    contacts.push_back(pair);
  }
  const auto byKey = [](const Pair& x, const Pair& y) { return x.key < y.key; };
  std::sort(triggers.begin(), triggers.end(), byKey);
  std::sort(contacts.begin(), contacts.end(), byKey);
  // A compound pair may show more than one manifold.
  const auto sameKey = [](const Pair& x, const Pair& y) { return x.key == y.key; };
  // unique removes only neighbours, so it relies on the sort by key just above.
  triggers.erase(std::unique(triggers.begin(), triggers.end(), sameKey), triggers.end());
  contacts.erase(std::unique(contacts.begin(), contacts.end(), sameKey), contacts.end());
}

// Compares this step's pairs with those of the last step to find what began, lasts or ended,
// stores the new pairs, then delivers. The order is trigger enters, stays, exits, then collision
// enters.
void PhysicsWorld::RaiseEvents(const std::vector<Pair>& triggers, const std::vector<Pair>& contacts) {
  events_.clear();
  std::vector<PendingEvent>& stays = scratchStays_;
  std::vector<PendingEvent>& exits = scratchExits_;
  stays.clear();
  exits.clear();
  std::size_t i = 0;
  std::size_t j = 0;
  // Walks two lists sorted by key. With old keys {5, 8} and new keys {8, 9}, 5 becomes an exit, 8
  // a stay and 9 an enter. A pair that enters gets no stay in the same step.
  while (i < triggerPairs_.size() || j < triggers.size()) {
    if (j == triggers.size() || (i < triggerPairs_.size() && triggerPairs_[i].key < triggers[j].key)) {
      exits.push_back({EventKind::TriggerExit, triggerPairs_[i++]});
    } else if (i == triggerPairs_.size() || triggers[j].key < triggerPairs_[i].key) {
      events_.push_back({EventKind::TriggerEnter, triggers[j++]});
    } else {
      stays.push_back({EventKind::TriggerStay, triggers[j++]});
      ++i;
    }
  }
  events_.insert(events_.end(), stays.begin(), stays.end());
  events_.insert(events_.end(), exits.begin(), exits.end());
  for (const Pair& p : contacts) {
    // Contacts raise an enter only. A contact that ends just drops out of the list, so touching
    // again raises a new enter.
    const bool known = std::binary_search(contactPairs_.begin(), contactPairs_.end(), p,
                                          [](const Pair& x, const Pair& y) { return x.key < y.key; });
    if (!known) events_.push_back({EventKind::CollisionEnter, p});
  }
  // Stored before any callback runs: a callback that disables a collider or ignores a pair edits
  // these lists, and a later assignment would bring the removed pairs back.
  triggerPairs_ = triggers;
  contactPairs_ = contacts;
  // Callbacks may deactivate or destroy colliders: each event checks both sides first.
  // Delivered from a list of its own: a callback may step nothing, but keep it safe.
  std::swap(events_, delivering_);
  events_.clear();
  for (const PendingEvent& e : delivering_) Deliver(e);
  delivering_.clear();
}

// Tells the components on both objects about one event, side `a` first. It stops as soon as either
// collider has left the world or become inactive.
void PhysicsWorld::Deliver(const PendingEvent& event) {
  Collider* a = event.pair.a;
  Collider* b = event.pair.b;
  const auto deliverTo = [&](Collider* self, Collider* other, bool self_is_a) -> bool {
    GameObject& go = self->gameObject();
    // The count is taken once, so components added by a callback do not get this event; the second
    // bound covers a list that shrinks meanwhile.
    const std::size_t count = go.Components().size();
    for (std::size_t k = 0; k < count && k < go.Components().size(); ++k) {
      // Asked before each component, since the previous callback may have switched off either
      // collider.
      if (!Alive(a) || !Alive(b)) return false;
      Component* comp = go.Components()[k].get();
      if (!comp->IsActiveAndEnabled()) continue;
      switch (event.kind) {
        case EventKind::TriggerEnter: comp->OnTriggerEnter(*other); break;
        case EventKind::TriggerStay: comp->OnTriggerStay(*other); break;
        case EventKind::TriggerExit: comp->OnTriggerExit(*other); break;
        case EventKind::CollisionEnter: {
          Collision collision;
          collision.collider = other;
          collision.gameObject = &other->gameObject();
          collision.rigidbody = other->attachedRigidbody();
          collision.point = event.pair.point;
          // The stored normal points towards `a`, so `b` gets it reversed and each side sees it
          // pointing at itself.
          collision.normal = self_is_a ? event.pair.normal : -event.pair.normal;
          // Read at delivery, so these are velocities after the solver has acted. A collider
          // without a simulated body counts as standing still, even a controller on the move.
          const Vec3 vs = self->body_ && self->body_->dynamic
                              ? FromBt(static_cast<btRigidBody*>(self->body_->object.get())->getLinearVelocity())
                              : Vec3(0.0f);
          const Vec3 vo = other->body_ && other->body_->dynamic
                              ? FromBt(static_cast<btRigidBody*>(other->body_->object.get())->getLinearVelocity())
                              : Vec3(0.0f);
          collision.relativeVelocity = vs - vo;
          comp->OnCollisionEnter(collision);
          break;
        }
      }
    }
    return Alive(a) && Alive(b);
  };
  if (!Alive(a) || !Alive(b)) return;
  if (!deliverTo(a, b, true)) return;
  deliverTo(b, a, false);
}

// ---- rigid bodies ----------------------------------------------------------------------

Vec3 PhysicsWorld::BodyVelocity(const Rigidbody& body, bool angular) const {
  // A simulated body answers from Bullet; otherwise the pending value is returned, which the next
  // dynamic build will use.
  Collider* c = body.collider();
  if (c != nullptr && c->world_ == this && c->body_ && c->body_->dynamic) {
    auto* rigid = static_cast<btRigidBody*>(c->body_->object.get());
    return FromBt(angular ? rigid->getAngularVelocity() : rigid->getLinearVelocity());
  }
  return angular ? body.pendingAngularVelocity_ : body.pendingVelocity_;
}

void PhysicsWorld::SetBodyVelocity(Rigidbody& body, const Vec3& velocity, bool angular) {
  Collider* c = body.collider();
  // Without a simulated body in this world nothing is stored here, and the pending values stay
  // untouched.
  if (c == nullptr || c->world_ != this || !c->body_ || !c->body_->dynamic) return;
  auto* rigid = static_cast<btRigidBody*>(c->body_->object.get());
  if (angular) {
    rigid->setAngularVelocity(ToBt(velocity));
  } else {
    rigid->setLinearVelocity(ToBt(velocity));
  }
}

void PhysicsWorld::ApplyImpulse(Rigidbody& body, const Vec3& impulse) {
  Collider* c = body.collider();
  if (c != nullptr && c->world_ == this && c->body_ && c->body_->dynamic) {
    static_cast<btRigidBody*>(c->body_->object.get())->applyCentralImpulse(ToBt(impulse));
    return;
  }
  // With no body to push, the impulse is turned into a velocity for the next build: impulse 6 on
  // mass 2 adds 3. The floor on the mass is the one Build uses.
  body.pendingVelocity_ += impulse / std::max(body.mass, 1e-4f);
}

// ---- queries ---------------------------------------------------------------------------

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                              float max_distance, LayerBits layer_mask, QueryTriggerInteraction triggers) {
  // Waiting colliders are built, but poses are not synced: one moved through its transform since
  // the last step is still found at its old place.
  ApplyPending();
  const float len = glm::length(direction);
  // The negated comparisons also reject NaN. On every failure up to the missing hit, `hit` is left
  // as the caller passed it.
  if (len < 1e-6f || !(max_distance > 0.0f) || !(radius > 0.0f)) return false;
  const Vec3 dir = direction / len;
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + dir * max_distance);
  btSphereShape sphere(radius);
  // What the sphere starts in is not a hit (a shot from inside its shooter's capsule).
  std::vector<Collider*> inside = OverlapSphere(origin, radius, layer_mask, triggers);
  // OverlapSphere returns its result ordered by serial, while the filter searches by address, so
  // the list is sorted again.
  std::sort(inside.begin(), inside.end());
  SweepCallback cb(from, to, {this, nullptr, triggers == QueryTriggerInteraction::Collide, &inside}, true);
  // A group with all bits passes a collider's own mask as long as that mask has a bit set, which
  // leaves the choice to layer_mask.
  cb.m_collisionFilterGroup = AsGroup(LayerMask::kEverything);
  cb.m_collisionFilterMask = AsGroup(layer_mask);
  bullet_->world.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                                 btTransform(btQuaternion::getIdentity(), to), cb);
  if (!cb.hasHit()) return false;
  hit.collider = ColliderOf(cb.m_hitCollisionObject);
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = glm::normalize(FromBt(cb.m_hitNormalWorld));
  // The distance the sphere's centre travels, not the distance to the hit point: fraction 0.25 of
  // 20 units gives 5.
  hit.distance = cb.m_closestHitFraction * max_distance;
  return hit.collider != nullptr;
}

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float max_distance,
                           LayerBits layer_mask, QueryTriggerInteraction triggers) {
  ApplyPending();
  const float len = glm::length(direction);
  if (len < 1e-6f || !(max_distance > 0.0f)) return false;
  const Vec3 dir = direction / len;
  const btVector3 from = ToBt(origin);
  const btVector3 to = ToBt(origin + dir * max_distance);
  // A tiny sphere stands in for the origin point, so a ray that starts inside a collider passes
  // through it, as SphereCast does.
  std::vector<Collider*> inside = OverlapSphere(origin, 1e-4f, layer_mask, triggers);
  std::sort(inside.begin(), inside.end());
  RayCallback cb(from, to, {this, nullptr, triggers == QueryTriggerInteraction::Collide, &inside});
  cb.m_collisionFilterGroup = AsGroup(LayerMask::kEverything);
  cb.m_collisionFilterMask = AsGroup(layer_mask);
  bullet_->world.rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  hit.collider = ColliderOf(cb.m_collisionObject);
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = glm::normalize(FromBt(cb.m_hitNormalWorld));
  hit.distance = cb.m_closestHitFraction * max_distance;
  return hit.collider != nullptr;
}

// Tests a temporary object that is never added to the world, so the query leaves no pairs and
// raises no events.
std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, LayerBits layer_mask,
                                                   QueryTriggerInteraction triggers) {
  ApplyPending();
  if (!(radius > 0.0f)) return {};
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCallback cb(&probe, {this, nullptr, triggers == QueryTriggerInteraction::Collide});
  cb.m_collisionFilterGroup = AsGroup(LayerMask::kEverything);
  cb.m_collisionFilterMask = AsGroup(layer_mask);
  bullet_->world.contactTest(&probe, cb);
  // Ordering by serial makes the result independent of memory addresses and of the order in which
  // Bullet reports contacts.
  std::sort(cb.found.begin(), cb.found.end(),
            [](const Collider* x, const Collider* y) { return x->serial_ < y->serial_; });
  return cb.found;
}

// ---- character controllers -------------------------------------------------------------

unsigned PhysicsWorld::MoveCharacter(CharacterController& cc, const Vec3& motion) {
  ApplyPending();
  if (!cc.InWorld()) return kCollisionNone;
  ColliderBody& body = *cc.body_;
  btCollisionObject* object = body.object.get();
  const int layer = cc.gameObject().Layer();
  // The layer may have changed since the last step. The sweeps below use it for their filter, and
  // the proxy is updated too so that others see the same layer.
  if (layer != body.layer) {
    body.layer = layer;
    object->getBroadphaseHandle()->m_collisionFilterGroup = AsGroup(LayerMask::Bit(layer));
    object->getBroadphaseHandle()->m_collisionFilterMask = AsGroup(matrix_.MaskOf(layer));
    bullet_->world.refreshBroadphaseProxy(object);
  }
  // The cast relies on Build never wrapping a controller's capsule in a compound: its centre is
  // already part of the pose.
  auto* capsule = static_cast<btConvexShape*>(body.shape.get());
  const QueryFilter filter{this, &cc, false};
  const float skin = std::max(cc.skinWidth, 1e-3f);

  // Sweeps the capsule from `from` by `delta`; returns how far it may go (keeping the
  // skin), and the normal of what stopped it.
  const auto sweep = [&](const Vec3& from, const Vec3& delta, Vec3* normal) -> float {
    const float len = glm::length(delta);
    if (len < 1e-6f) return 0.0f;
    const btVector3 a = ToBt(from);
    const btVector3 b = ToBt(from + delta);
    SweepCallback cb(a, b, filter, true);
    // Unlike the public queries, a move takes its group and mask from the collision matrix, so the
    // controller passes through layers it does not meet.
    cb.m_collisionFilterGroup = AsGroup(LayerMask::Bit(layer));
    cb.m_collisionFilterMask = AsGroup(matrix_.MaskOf(layer));
    bullet_->world.convexSweepTest(capsule, btTransform(btQuaternion::getIdentity(), a),
                                   btTransform(btQuaternion::getIdentity(), b), cb);
    // `normal` is written only on a hit. Callers that need to know whether something was hit set
    // it to zero first.
    if (!cb.hasHit()) return len;
    if (normal != nullptr) *normal = glm::normalize(FromBt(cb.m_hitNormalWorld));
    // A sweep of 0.5 that hits at fraction 0.6 with a skin of 0.02 may go 0.28. Closer than the
    // skin the result is 0, never a step back.
    return std::max(0.0f, cb.m_closestHitFraction * len - skin);
  };

  const Vec3 start = ControllerCentre(cc);
  Vec3 c = start;
  unsigned flags = kCollisionNone;
  bool grounded = false;
  const Vec3 horizontal(motion.x, 0.0f, motion.z);
  const bool walking = glm::length(horizontal) > 1e-6f;

  // 1. Up: the step height (only when walking) plus any upward motion.
  const float stepUp = walking ? std::max(cc.stepOffset, 0.0f) : 0.0f;
  const float rise = std::max(motion.y, 0.0f);
  Vec3 n(0.0f);
  const float upWanted = stepUp + rise;
  const float upDone = sweep(c, Vec3(0, upWanted, 0), &n);
  // A ceiling that only shortens the step lift is not reported; there must be upward motion in the
  // request.
  if (upDone + 1e-5f < upWanted && rise > 0.0f) flags |= kCollisionAbove;
  c.y += upDone;
  // Only the step part is taken back later. With stepOffset 0.3, motion.y 0.1 and room for 0.35,
  // this is 0.3, and 0.05 of the rise remains.
  const float stepUsed = std::min(upDone, stepUp);

  // 2. Across, sliding along what is met.
  Vec3 remaining = horizontal;
  // Each pass handles one surface, so a corner takes several. The limit bounds the work, and any
  // motion left after it is dropped.
  for (int iteration = 0; iteration < 4 && glm::length(remaining) > 1e-5f; ++iteration) {
    const float len = glm::length(remaining);
    const Vec3 dir = remaining / len;
    n = Vec3(0.0f);
    const float done = sweep(c, remaining, &n);
    c += dir * done;
    if (done >= len - 1e-6f && n == Vec3(0.0f)) break;
    flags |= kCollisionSides;
    // Slide: keep the part of what is left that runs along the surface.
    Vec3 wall(n.x, 0.0f, n.z);
    // A nearly vertical normal has no horizontal part to slide along, and normalising it would
    // divide by almost zero.
    if (glm::length(wall) < 1e-4f) break;
    wall = glm::normalize(wall);
    // For motion (3, 0, 4) against wall normal (-1, 0, 0), stopped after 2 of 5, the rest is (1.8,
    // 0, 2.4). Removing its part along the normal leaves (0, 0, 2.4).
    Vec3 rest = dir * (len - done);
    rest -= wall * glm::dot(rest, wall);
    // Ends the slide when it would run square to the requested motion or against it, as can happen
    // between two walls.
    if (glm::dot(rest, horizontal) <= 0.0f) break;
    remaining = rest;
  }

  // 3. Down: back by the step taken and by any downward motion, onto the ground.
  const float downWanted = stepUsed + std::max(-motion.y, 0.0f);
  // With neither walking nor downward motion there is no downward sweep, so such a move reports
  // not grounded even on a floor.
  if (downWanted > 0.0f) {
    n = Vec3(0.0f);
    const float downDone = sweep(c, Vec3(0, -downWanted, 0), &n);
    c.y -= downDone;
    if (n != Vec3(0.0f)) {
      flags |= kCollisionBelow;
      // At 45 degrees the limit is about 0.707: a normal with y 0.8 is ground, one with 0.6 is
      // not. The steep surface still sets kCollisionBelow.
      grounded = n.y >= std::cos(glm::radians(cc.slopeLimit)) - 1e-4f;
    }
  }

  // Commit: the object, then the Bullet capsule, so that sweeps by others see it now.
  const Transform& t = cc.transform();
  // Applied as a difference because `c` is the capsule's centre, while the transform holds the
  // object's origin.
  cc.transform().SetPosition(t.Position() + (c - start));
  // Read back from the transform instead of taken from `c`, so that the exact comparison in
  // SyncPose finds no change at the next step.
  body.position = ControllerCentre(cc);
  object->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(body.position)));
  // The capsule's bounds are updated at once, since the broadphase would otherwise offer it to
  // other queries at its old place until the next step.
  bullet_->world.updateSingleAabb(object);
  const float dt = scene_.client().time().DeltaTime();
  // This is the displacement achieved, after walls and steps, not the one requested. A frame time
  // of 0 gives zero velocity instead of a division by zero.
  cc.velocity_ = dt > 0.0f ? (c - start) / dt : Vec3(0.0f);
  cc.grounded_ = grounded;
  cc.flags_ = flags;
  return flags;
}

}  // namespace gb
