#pragma once
// PhysicsWorld: the scene's physics (Bullet), one per scene: scene.Get<PhysicsWorld>()
// or PhysicsWorld::Of(scene). It registers itself as a scene system, so the scene's fixed
// 50 Hz step drives it. One step, in order:
//   1. colliders that joined, changed layer or were rebuilt are (re)made in the world;
//      moving colliders take their object's pose; destroyed objects leave;
//   2. Bullet advances rigid bodies by one fixed step; their poses go back to the objects;
//   3. overlaps are compared with the previous step's: OnTriggerEnter for new pairs,
//      OnTriggerStay for pairs that last, OnTriggerExit for pairs that ended (pairs in
//      the order of their colliders' serials), then OnCollisionEnter for new contacts of
//      rigid bodies. Each goes to the enabled components of both objects. A collider
//      that leaves the world during a callback gets no further ones.
// Two static colliders never meet, nor do two colliders of the same object.
// The collision matrix is read from "Physics/Layers" of the client's resources when the
// world is made, its layer names looked up in the client's LayerNames (so the game
// names its layers on the client before the first scene).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "common/MathTypes.h"
#include "platform/engine/Scene.h"
#include "platform/physics/Collision.h"
#include "platform/physics/CollisionMatrix.h"
#include "platform/physics/Layers.h"

namespace gb {

class Collider;
class CharacterController;
class Rigidbody;
struct BulletWorld;

class PhysicsWorld : public SceneSystem {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  static PhysicsWorld& Of(Scene& scene) { return scene.Get<PhysicsWorld>(); }

  void FixedStep(float fixed_dt) override;

  Vec3 gravity() const { return gravity_; }
  void SetGravity(const Vec3& g);

  // The layer table; changes through these take effect at once.
  const CollisionMatrix& matrix() const { return matrix_; }
  void SetMatrix(const CollisionMatrix& matrix);
  void IgnoreLayerCollision(int layer_a, int layer_b, bool ignore = true);

  // Per-pair ignoring: the two colliders stop blocking each other and raise no trigger or
  // collision callbacks until the ignore is undone (ignore = false). Survives a collider
  // leaving and rejoining the world; ends when either is destroyed.
  void IgnoreCollision(const Collider& a, const Collider& b, bool ignore = true);
  bool IsIgnored(const Collider& a, const Collider& b) const;

  // Sweeps a sphere from `origin` along `direction` up to `max_distance`; the nearest
  // collider of `layer_mask` it meets fills `hit`. Colliders that already overlap the
  // sphere at the origin are not reported.
  bool SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit, float max_distance,
                  LayerBits layer_mask = LayerMask::kEverything,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
  // The same with a ray; a collider the ray starts inside is not reported either.
  bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float max_distance,
               LayerBits layer_mask = LayerMask::kEverything,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);
  // Colliders of `layer_mask` that overlap the sphere, each once, in serial order.
  std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, LayerBits layer_mask = LayerMask::kEverything,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::Ignore);

  // Number of colliders in the world (after pending changes were applied).
  std::size_t ColliderCount();

  // Called by the components.
  void Register(Collider& collider);
  void Unregister(Collider& collider);
  void Forget(Collider& collider);  // destroyed: drops its ignore entries too
  void MarkDirty(Collider& collider);
  unsigned MoveCharacter(CharacterController& controller, const Vec3& motion);
  Vec3 BodyVelocity(const Rigidbody& body, bool angular) const;
  void SetBodyVelocity(Rigidbody& body, const Vec3& velocity, bool angular);
  void ApplyImpulse(Rigidbody& body, const Vec3& impulse);
  bool NeedsBroadphasePair(const Collider& a, const Collider& b) const;

 private:
  struct Pair {
    std::uint64_t key;  // lower serial << 32 | higher serial
    Collider* a;        // the lower serial
    Collider* b;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};  // from b towards a
  };
  enum class EventKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };
  struct PendingEvent {
    EventKind kind;
    Pair pair;
  };

  void ApplyPending();
  void SyncPoses();
  void SyncPose(Collider& collider);
  void AddMoving(Collider& collider);
  void RemoveMoving(Collider& collider);
  void Build(Collider& collider);
  void RemoveBody(Collider& collider);
  void WriteBackBodies();
  void GatherPairs(std::vector<Pair>& triggers, std::vector<Pair>& contacts) const;
  void RaiseEvents(const std::vector<Pair>& triggers, const std::vector<Pair>& contacts);
  void Deliver(const PendingEvent& event);
  void DropPairsOf(const Collider& collider);
  void RefreshAllProxies();
  bool Alive(const Collider* collider) const;
  Rigidbody* DynamicBodyOf(const Collider& collider) const;

  static std::uint64_t PairKey(const Collider& a, const Collider& b);
  // Serials are unique in the process, so a collider keeps its own when its object moves
  // to another scene's world.
  static std::uint32_t NextSerial();

  Scene& scene_;
  std::unique_ptr<BulletWorld> bullet_;
  CollisionMatrix matrix_;
  Vec3 gravity_{0.0f, -9.81f, 0.0f};
  std::vector<Collider*> colliders_;
  // The registered colliders with a non-static body, and the client's object-change count
  // at the last pose sync (see SyncPoses).
  std::vector<Collider*> moving_;
  std::uint64_t syncedChanges_ = ~std::uint64_t{0};
  std::vector<Collider*> dirty_;
  std::unordered_set<std::uint64_t> ignored_;
  std::vector<Pair> triggerPairs_;  // sorted by key: overlaps at the end of the last step
  std::vector<Pair> contactPairs_;  // sorted by key: rigid-body contacts of the last step
  std::vector<PendingEvent> events_;
  std::vector<PendingEvent> delivering_;
  std::vector<PendingEvent> scratchStays_;
  std::vector<PendingEvent> scratchExits_;
  std::vector<Pair> scratchTriggers_;
  std::vector<Pair> scratchContacts_;
};

}  // namespace gb
