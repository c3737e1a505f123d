#pragma once
// Mob: a monster. A room object made by the master's spawner, so a copy lives on every
// client; only one client drives it (moves it, aims, fires, removes it): the client whose
// player number owns its networked object. A new monster belongs to the room and stands
// still; the first target takes it over (SetTarget moves ownership to the target's
// client), and that client keeps driving it after it gives the target up, walking it home.
//
// Damage and death run on every copy by remote call (calls::monster::Hit); shots are remote
// calls too (calls::monster::FireProjectile), and every client flies its own pooled projectile. The target's
// player number travels in the state stream; position and rotation in the TransformSync.
//
// Who removes a dead monster: its driver, once it has sunk. A monster nobody drives (killed
// before anyone targeted it, or whose driver left the room, which gives it back to the
// room) is removed by the master instead, so it never lies for ever and its spawner slot
// comes free. The master also drops a target that a departed driver left behind, so the
// monster can be targeted again.
#include <string>

#include "common/ConstData.h"
#include "common/Event.h"
#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/net/NetObserver.h"
#include "rules/DamageTarget.h"

namespace gb {

class Actor;
class Animator;
class CharacterController;
class GameObject;
class NavMeshAgent;
class NetworkView;
class RoomTile;
class TransformSync;

// A damage target (DamageTarget): hits reach it through the damage entry (Damage).
class Mob : public Component, public NetObserver, public DamageTarget {
 public:
  // Configuration, in declaration order.
  float hp = 0.0f;  // set to hpMax when the monster is made; 0 or less: dead
  // The same value under the name the weapon code reads.
  float& health = hp;
  float hpMax = 100.0f;
  float armor = 0.0f;     // carried; nothing reads it
  float armorMax = 0.0f;  // carried; nothing reads it
  // Written into its shots as the attacker; -1000 or less, so a kill names a monster.
  int monsterID = -1000;
  float fireInterval = 1.0f;
  float fireIntervalRand = 0.5f;
  float lostTargetInterval = 3.0f;
  float minDistance = 1.5f;
  int targetPlayerID = -1;  // streamed
  Ref<GameObject> muzzle;
  int bulletID = 1900;
  int bulletDamage = 10;
  float spreadAngle = 6.0f;  // degrees
  std::string fireSound = "RifleShot";
  float deathDisappearTime = 3.0f;
  // A death drops an item when a uniform draw in [0, 1] is above this.
  float dropItemChance = ConstData::MobDropItemChance;
  NetworkView* netView = nullptr;

  static constexpr float repathInterval = 0.3f;
  // Resource id of the muzzle flash every shot shows.
  static constexpr int kMuzzleFlashId = 2002;

  bool Died() const override { return hp <= 0.0f; }
  bool HasTarget() const { return targetPlayerID >= 0; }
  // The drop rule for one draw r in [0, 1].
  static bool DropsItem(float r, float chance);

  // An actor stands in this monster's room (called on the client that owns the actor).
  void SetTarget(Actor* target_player);
  // The remote call of a hit, with no check of its own: game code hurts a monster through
  // the damage entry (Damage::Inflict), which calls these for what it lets through.
  // Damage without a hit point (explosions, the laser).
  void Hit(float damage, int from_id);
  // Damage with the hit point and direction in the monster's local space.
  void Hit(float damage, const Vec3& hit_pos, const Vec3& hit_dir, int from_id);

  // DamageTarget.
  Kind TargetKind() const override { return Kind::Monster; }
  int TargetNumber() const override { return 0; }
  Component& TargetComponent() override { return *this; }
  const Component& TargetComponent() const override { return *this; }
  const NetworkView* TargetView() const override { return netView; }
  std::string TargetName() const override { return "Mob"; }
  void SendHit(const DamageRequest& hit) override;

  // This client drives the monster now.
  bool Drives() const;
  RoomTile* StayRoom() const { return stayRoom_.get(); }
  Actor* TargetPlayer() const { return targetPlayer_.get(); }
  const Vec3& StartPosition() const { return startPosition_; }

  // Remote-call receivers.
  void RPCHit(float damage, Vec3 hit_pos, Vec3 hit_dir, int from_id);
  void RPCFireProjectile(int bullet_id, int bullet_damage, Vec3 pos, Vec3 dir);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnTriggerEnter(Collider& other) override;
  void OnNetSerialize(NetStream& stream) override;

 protected:
  // Gives the transform synchroniser its velocity hint.
  void ApplySynchronizedValues();

 private:
  void Chase(float dt);
  void Move(float dt);
  void CheckTarget(float dt);
  void LostPlayer();
  void Fire();
  void Die();
  void UpdateDead(float dt);
  void ReleaseAbandoned();
  void LeaveRoom();
  void FaceTowards(const Vec3& point);
  float NextFireDelay();
  // The call being run comes from the client that drives the monster.
  bool FromDriver() const;

  NavMeshAgent* navMeshAgent_ = nullptr;
  TransformSync* transformView_ = nullptr;
  Animator* animator_ = nullptr;
  CharacterController* characterController_ = nullptr;
  Vec3 movement_{0.0f};
  Vec3 startPosition_{0.0f};
  Ref<Actor> targetPlayer_;
  Ref<RoomTile> stayRoom_;
  EventHandle roomListener_ = 0;
  float disappearTimer_ = 0.0f;
  float fireTimer_ = 0.0f;
  float lostTargetTimer_ = 0.0f;
  float pathTimer_ = 0.0f;
  bool destroyed_ = false;
  // Outside a room the monster is driven here once it has had a target.
  bool drivenOffline_ = false;
};

}  // namespace gb
