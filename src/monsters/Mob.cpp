#include "monsters/Mob.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "characters/Actor.h"
#include "characters/HitEvents.h"
#include "common/Log.h"
#include "data/CacheManager.h"
#include "data/CacheObject.h"
#include "data/CoreDataManager.h"
#include "monsters/MonsterProjectileBullet.h"
#include "platform/anim/Animator.h"
#include "platform/audio/IAudio.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetStream.h"
#include "platform/net/NetworkView.h"
#include "platform/net/TransformSync.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "rules/Damage.h"
#include "rules/GameLayers.h"
#include "rules/HitAuthority.h"
#include "rules/RemoteCalls.h"
#include "rules/RoomTile.h"

namespace gb {
namespace {

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Where a shot starts when the monster has no muzzle object: chest height, in front.
constexpr float kChestHeight = 1.1f;
// How long the sinking lasts before the driver removes the monster, seconds.
constexpr float kSinkDuration = 1.0f;

}  // namespace

bool Mob::DropsItem(float r, float chance) { return r > chance; }

bool Mob::Drives() const {
  if (netView == nullptr || !netView->IsNetworked() || netView->net() == nullptr || !netView->net()->InRoom()) {
    return drivenOffline_;
  }
  return netView->OwnerNumber() == netView->net()->LocalNumber();
}

bool Mob::FromDriver() const {
  NetClient* net = netView != nullptr ? netView->net() : nullptr;
  if (net == nullptr || !net->InRoom() || !netView->IsNetworked()) return true;
  return net->CurrentRpcSender() == netView->OwnerNumber();
}

void Mob::Awake() {
  GameObject& object = gameObject();
  animator_ = object.GetComponent<Animator>();
  transformView_ = object.GetComponent<TransformSync>();
  navMeshAgent_ = object.GetComponent<NavMeshAgent>();
  netView = object.GetComponent<NetworkView>();
  characterController_ = object.GetComponent<CharacterController>();
  // Full health from the moment the monster exists: a hit may arrive before its first frame.
  hp = hpMax;
  if (netView != nullptr) {
    netView->Register<calls::monster::Hit>(this, &Mob::RPCHit);
    netView->Register<calls::monster::FireProjectile>(this, &Mob::RPCFireProjectile);
  }
}

void Mob::Start() {
  startPosition_ = transform().Position();
  if (navMeshAgent_ != nullptr) {
    // The agent only plans; the monster moves its own body with collisions.
    navMeshAgent_->updatePosition = false;
    navMeshAgent_->updateRotation = false;
    navMeshAgent_->updateUpAxis = false;
    navMeshAgent_->Warp(startPosition_);
  }
  if (characterController_ != nullptr && !Died()) characterController_->SetEnabled(true);
}

void Mob::OnDestroy() { LeaveRoom(); }

void Mob::OnTriggerEnter(Collider& other) {
  GameObject& object = other.gameObject();
  if (object.Layer() != layers::kRoomTile || stayRoom_ || Died()) return;
  RoomTile* tile = object.GetComponent<RoomTile>();
  if (tile == nullptr) return;
  // The first room is home for life, however far the chase goes.
  stayRoom_ = Ref<RoomTile>(tile);
  Ref<Mob> self(this);
  roomListener_ = tile->characterStays.Add([self](GameObject& character) {
    if (Mob* m = self.get(); m != nullptr && !m->IsDestroyed()) m->SetTarget(character.GetComponent<Actor>());
  });
}

void Mob::LeaveRoom() {
  RoomTile* tile = stayRoom_.get();
  stayRoom_.reset();
  if (tile == nullptr) return;
  tile->characterStays.Remove(roomListener_);
}

// ------------------------------------------------------------------ targets

void Mob::SetTarget(Actor* target_player) {
  if (target_player == nullptr || Died() || targetPlayerID >= 0) return;
  targetPlayer_ = Ref<Actor>(target_player);
  targetPlayerID = target_player->OwnerId();
  if (netView != nullptr && netView->OwnerNumber() != targetPlayerID) netView->TransferOwnership(targetPlayerID);
  drivenOffline_ = true;
  if (navMeshAgent_ != nullptr) {
    // This copy's agent has not followed the body while another client drove it.
    navMeshAgent_->SetNextPosition(transform().Position());
    navMeshAgent_->SetDestination(target_player->transform().Position());
  }
  pathTimer_ = repathInterval;
  lostTargetTimer_ = lostTargetInterval;
  fireTimer_ = NextFireDelay();
}

void Mob::LostPlayer() {
  targetPlayerID = -1;
  targetPlayer_.reset();
  if (navMeshAgent_ != nullptr) navMeshAgent_->SetDestination(startPosition_);
}

float Mob::NextFireDelay() { return fireInterval + fireIntervalRand * client().random().Value(); }

// ------------------------------------------------------------------ the frame

void Mob::Update() {
  const float dt = client().time().DeltaTime();
  if (Died()) {
    UpdateDead(dt);
    return;
  }
  if (!Drives()) {
    ReleaseAbandoned();
    return;
  }
  Chase(dt);
  Move(dt);
  ApplySynchronizedValues();
  CheckTarget(dt);
}

void Mob::ReleaseAbandoned() {
  // A driver that left the room handed the monster back to the room with its target still
  // set, and a monster with a target takes no new one. The master controls room objects:
  // it clears the target so the next player in the room is chased.
  if (targetPlayerID < 0 || netView == nullptr || netView->OwnerNumber() != 0 || !netView->IsMine()) return;
  targetPlayerID = -1;
  targetPlayer_.reset();
}

void Mob::Chase(float dt) {
  Actor* target = targetPlayer_.get();
  if (target == nullptr || target->Died()) return;  // given up below, this frame
  // The number streams from the target this client chases: while another client held the
  // monster for a moment (two took it at once), its stream may have overwritten it here.
  targetPlayerID = target->OwnerId();
  pathTimer_ -= dt;
  if (pathTimer_ <= 0.0f) {
    if (navMeshAgent_ != nullptr) navMeshAgent_->SetDestination(target->transform().Position());
    pathTimer_ = repathInterval;
  }
  fireTimer_ -= dt;
  if (fireTimer_ <= 0.0f) {
    Fire();
    fireTimer_ = NextFireDelay();
  }
}

void Mob::Move(float dt) {
  Actor* target = targetPlayer_.get();
  const Vec3 body = transform().Position();
  const bool standing = navMeshAgent_ == nullptr || navMeshAgent_->remainingDistance() < minDistance;
  if (standing) {
    movement_ = Vec3(0.0f);
    if (navMeshAgent_ != nullptr) navMeshAgent_->SetNextPosition(body);
    if (animator_ != nullptr) animator_->SetBool("Run", false);
    if (target != nullptr) FaceTowards(target->transform().Position());
    return;
  }
  movement_ = navMeshAgent_->nextPosition() - body;
  if (characterController_ != nullptr && characterController_->Enabled()) {
    characterController_->Move(movement_);
  } else {
    transform().SetPosition(body + movement_);
  }
  navMeshAgent_->SetNextPosition(transform().Position());
  movement_.y = 0.0f;
  FaceTowards(target != nullptr ? target->transform().Position() : transform().Position() + movement_);
  if (animator_ != nullptr) animator_->SetBool("Run", true);
  (void)dt;
}

void Mob::FaceTowards(const Vec3& point) {
  // Upright: the monster turns about the vertical only, also towards a target on a step.
  const Vec3 at = transform().Position();
  const Vec3 flat(point.x, at.y, point.z);
  if (glm::distance(flat, at) < 1e-4f) return;
  transform().LookAt(flat, Vec3(0.0f, 1.0f, 0.0f));
}

void Mob::ApplySynchronizedValues() {
  if (transformView_ == nullptr) return;
  const bool still = Died() || navMeshAgent_ == nullptr || navMeshAgent_->isStopped();
  const float dt = client().time().DeltaTime();
  // The hint is a velocity: this frame's step over this frame's time.
  const Vec3 velocity = still || dt <= 0.0f ? Vec3(0.0f) : movement_ / dt;
  transformView_->SetSynchronizedValues(velocity, 0.0f);
}

void Mob::CheckTarget(float dt) {
  if (targetPlayerID < 0) return;
  Actor* target = targetPlayer_.get();
  if (target == nullptr || target->Died()) {
    LostPlayer();
    return;
  }
  if (target->currentRoom.get() == stayRoom_.get()) {
    lostTargetTimer_ = lostTargetInterval;
    return;
  }
  lostTargetTimer_ -= dt;
  if (lostTargetTimer_ <= 0.0f) LostPlayer();
}

// ------------------------------------------------------------------ shots

void Mob::Fire() {
  Actor* target = targetPlayer_.get();
  if (target == nullptr || netView == nullptr) return;
  const Vec3 from = muzzle ? muzzle->transform().Position() : transform().Position() + Vec3(0.0f, kChestHeight, 0.0f);
  Vec3 dir = target->transform().Position() - from;
  const float scatter = std::tan(glm::radians(spreadAngle)) * glm::length(dir);
  dir += client().random().InsideUnitSphere() * scatter;
  dir.y = 0.0f;  // shots fly level
  netView->Send<calls::monster::FireProjectile>(RpcTarget::All, bulletID, bulletDamage, from, dir);
}

void Mob::RPCFireProjectile(int bullet_id, int bullet_damage, Vec3 pos, Vec3 dir) {
  // Only the driver shoots; a shot from anyone else, or one that goes nowhere, is dropped.
  if (!FromDriver()) {
    HitAuthority::Of(client()).Refuse(fmt::format("Mob: shot from player {} refused, the monster is driven by {}",
                                                  netView->net()->CurrentRpcSender(), netView->OwnerNumber()));
    return;
  }
  if (!Finite(pos) || !Finite(dir) || glm::length(Vec3(dir.x, 0.0f, dir.z)) < 1e-6f || bullet_damage < 0) {
    log::Warning("Mob: shot refused, damage {} from a bad position or direction", bullet_damage);
    return;
  }
  if (!fireSound.empty()) {
    GameObject* at = muzzle ? muzzle.get() : &gameObject();
    IAudio::Of(client()).PlayAttached(fireSound, *at);
  }
  if (GameObject* shot = CacheManager::PopCacheObject(scene(), bullet_id)) {
    if (auto* bullet = shot->GetComponent<MonsterProjectileBullet>()) {
      bullet->damage = static_cast<float>(bullet_damage);
      bullet->Fire(monsterID, pos, dir);
    } else {
      log::Warning("Mob: resource {} is not a monster projectile", bullet_id);
      if (auto* pooled = shot->GetComponent<CacheObject>()) pooled->PushToCache();
    }
  }
  if (GameObject* flash = CacheManager::PopCacheObject(scene(), kMuzzleFlashId)) {
    flash->transform().SetParent(muzzle ? &muzzle->transform() : &transform(), false);
    flash->transform().SetLocalPosition(muzzle ? Vec3(0.0f) : Vec3(0.0f, kChestHeight, 0.0f));
    flash->transform().SetLocalRotation(kIdentityRotation);
  }
}

// ------------------------------------------------------------------ damage and death

void Mob::Hit(float damage, int from_id) {
  const float r = characterController_ != nullptr ? characterController_->radius : 0.0f;
  Hit(damage, Vec3(0.0f, 1.2f, r), Vec3(0.0f, 0.0f, -1.0f), from_id);
}

void Mob::Hit(float damage, const Vec3& hit_pos, const Vec3& hit_dir, int from_id) {
  HitEvents& hits = HitEvents::Of(client());
  if (hits.sent.HasListeners() && hp > 0.0f) {
    hits.sent.Raise(HitReport{Ref<GameObject>(&gameObject()), 0, transform().TransformPoint(hit_pos),
                              transform().TransformDirection(hit_dir), damage, 0, from_id});
  }
  if (netView == nullptr) {
    RPCHit(damage, hit_pos, hit_dir, from_id);
    return;
  }
  netView->Send<calls::monster::Hit>(RpcTarget::All, damage, hit_pos, hit_dir, from_id);
}

void Mob::SendHit(const DamageRequest& hit) {
  if (!hit.place) {
    Hit(hit.amount, hit.attacker);
    return;
  }
  Hit(hit.amount, transform().InverseTransformPoint(hit.place->point),
      transform().InverseTransformDirection(hit.place->direction), hit.attacker);
}

void Mob::RPCHit(float damage, Vec3 hit_pos, Vec3 hit_dir, int from_id) {
  if (!Damage::Admit(client(), *this, ReceivedHit{damage, 0, hit_pos, hit_dir, from_id, {}})) return;
  hp -= damage;
  if (hp <= 0.0f) Die();
}

void Mob::Die() {
  if (Drives() && navMeshAgent_ != nullptr) navMeshAgent_->SetEnabled(false);
  disappearTimer_ = deathDisappearTime;
  LeaveRoom();
  if (animator_ != nullptr) {
    animator_->SetInteger("DeathRnd", client().random().Range(0, 5));
    animator_->SetTrigger("Death");
    animator_->SetBool("Run", false);
  }
  if (characterController_ != nullptr) characterController_->SetEnabled(false);
  movement_ = Vec3(0.0f);
  ApplySynchronizedValues();
  NetClient* net = netView != nullptr ? netView->net() : nullptr;
  if (net == nullptr || !net->IsMasterClient()) return;
  if (!DropsItem(client().random().Value(), dropItemChance)) return;
  const auto item = CoreDataManager::Tables(client()).itemPrefab.GetRandomValue();
  if (!item) {
    log::Warning("Mob: no item to drop, the item table is empty");
    return;
  }
  if (net->InstantiateRoomObject(*item, transform().Position(), kIdentityRotation) == nullptr) {
    log::Warning("Mob: drop {} could not be created", *item);
  }
}

void Mob::UpdateDead(float dt) {
  disappearTimer_ -= dt;
  if (disappearTimer_ <= 0.0f) transform().Translate(Vec3(0.0f, -dt, 0.0f));
  if (disappearTimer_ >= -kSinkDuration || destroyed_) return;
  // The driver removes it; one that nobody drives (never targeted, or its driver left
  // and the room took it back) is removed by the master, who controls room objects.
  const bool remover = Drives() || (netView != nullptr && netView->OwnerNumber() == 0 && netView->IsMine());
  if (!remover) return;
  destroyed_ = true;
  NetClient* net = netView != nullptr ? netView->net() : nullptr;
  if (net != nullptr) {
    net->Destroy(&gameObject());
  } else {
    scene().Destroy(&gameObject());
  }
}

void Mob::OnNetSerialize(NetStream& stream) {
  if (stream.IsWriting()) {
    stream.SendNext(targetPlayerID);
    return;
  }
  const int target = stream.ReceiveNext<int>();
  if (!stream.Failed()) targetPlayerID = target;
}

}  // namespace gb
