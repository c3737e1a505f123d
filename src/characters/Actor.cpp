#include "characters/Actor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "characters/ActorManager.h"
#include "characters/HitEvents.h"
#include "common/Log.h"
#include "data/CacheManager.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetStream.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "rules/Damage.h"
#include "rules/GameLayers.h"
#include "rules/HitAuthority.h"
#include "rules/RemoteCalls.h"
#include "rules/RoomTile.h"

namespace gb {

Actor::StaticEvents& Actor::Events(Client& client) { return client.Get<StaticEvents>(); }

int Actor::OwnerId() const { return netView != nullptr ? netView->OwnerNumber() : 0; }

void Actor::Awake() {
  netView = gameObject().GetComponent<NetworkView>();
  animator = gameObject().GetComponent<Animator>();
  characterController = gameObject().GetComponent<CharacterController>();
  if (minimapIndicator) minimapIndicator->SetActive(false);
  if (netView != nullptr) {
    netView->Register<calls::character::Hit>(this, &Actor::RPCHit);
    netView->Register<calls::character::Heal>(this, &Actor::RPCHeal);
    netView->Register<calls::character::ChangeSkin>(this, &Actor::RPCChangeSkin);
    netView->Register<calls::character::DropGun>(this, &Actor::RPCDropGun);
  }
  ActorManager::Instance(scene()).ActorCreate(*this);
  registered_ = true;
  Events(client()).ActorCreateDelegate.Raise(this);
  // Element 0 of the creation data is the skin the creator picked.
  if (netView != nullptr && !netView->InstantiationData().empty()) {
    if (auto skin = FromNetValue<int>(netView->InstantiationData()[0])) {
      SetSkin(*skin);
    } else {
      log::Warning("Actor({0}): instantiation data 0 is not a skin id", OwnerId());
    }
  }
}

void Actor::Start() {
  // A character removed while it was being created (the match controller's removal of a
  // player that may not play runs inside the create event) stays dead: filling it up
  // here would raise a second death when the other clients' removals arrive.
  // A copy that has taken hit-point calls already (a restarted client's, given back its
  // vitals and the replay of the time away before its first frame) keeps them.
  if (hp > 0.0f && vitalsSeen_ == 0) hp = maxHP;
  FirstAidChangeDelegate.Raise(firstAid);
}

void Actor::OnDestroy() {
  if (registered_) Events(client()).ActorDestroyDelegate.Raise(this);
}

void Actor::Hit(float damage, DamageType damage_type, int from_id, const HitSource& source) {
  const float r = characterController != nullptr ? characterController->radius : 0.0f;
  // 1.2 units up, on the front of the capsule: where a shot from ahead would land.
  Hit(damage, damage_type, Vec3(0.0f, 1.2f, r), Vec3(0.0f, 0.0f, -1.0f), from_id, source);
}

void Actor::Hit(float damage, DamageType damage_type, const Vec3& hit_pos, const Vec3& hit_dir, int from_id,
                const HitSource& source) {
  HitEvents& hits = HitEvents::Of(client());
  // After the match is decided the hit will not be applied: nothing to show for it.
  if (hits.sent.HasListeners() && hp > 0.0f && !HitAuthority::Of(client()).MatchDecided()) {
    hits.sent.Raise(HitReport{Ref<GameObject>(&gameObject()), OwnerId(), transform().TransformPoint(hit_pos),
                              transform().TransformDirection(hit_dir), damage, static_cast<int>(damage_type), from_id});
  }
  if (netView == nullptr) {
    RPCHit(damage, static_cast<int>(damage_type), hit_pos, hit_dir, from_id, source.weaponId, source.firedAt);
    return;
  }
  // Through the server, the sender included: every client then applies the hits on a
  // character in the one order the server relayed them, so two nearly simultaneous fatal
  // hits are credited to the same killer everywhere (run at once on the sender, each
  // shooter's own hit would come first on his own client).
  netView->Send<calls::character::Hit>(RpcTarget::AllViaServer, damage, static_cast<int>(damage_type), hit_pos, hit_dir,
                                       from_id, source.weaponId, source.firedAt);
}

void Actor::SendHit(const DamageRequest& hit) {
  if (!hit.place) {
    Hit(hit.amount, hit.type, hit.attacker, hit.source);
    return;
  }
  Hit(hit.amount, hit.type, transform().InverseTransformPoint(hit.place->point),
      transform().InverseTransformDirection(hit.place->direction), hit.attacker, hit.source);
}

std::string Actor::TargetName() const { return fmt::format("Actor({0})", OwnerId()); }

Vec3 Actor::HolderForward() const { return transform().Forward(); }

Collider* Actor::BodyCollider() const { return characterController; }

void Actor::RPCHit(float damage, int damage_type, Vec3 hit_pos, Vec3 hit_dir, int from_id, int weapon_id,
                   int fired_at) {
  // Counted once it is done, whatever it did: a shot fired while this call runs (a beam
  // delivering as its holder dies) belongs to the place before it.
  const bool died_before = Died();
  ApplyHit(damage, damage_type, hit_pos, hit_dir, from_id, weapon_id, fired_at);
  if (!died_before && Died()) deathIndex_ = vitalsSeen_;
  CountVitalsCall();
}

void Actor::CountVitalsCall() {
  vitalsRelayTimes_.push_back(netView != nullptr ? netView->CurrentRpcRelayTime() : -1.0);
  ++vitalsSeen_;
}

double Actor::VitalsRelayTime(int index) const {
  if (index < 0 || index >= static_cast<int>(vitalsRelayTimes_.size())) return -1.0;
  return vitalsRelayTimes_[static_cast<std::size_t>(index)];
}

HitHistory::Record Actor::KeepHistory(double window) const {
  Record record{vitalsSeen_, deathIndex_, -1.0, {}};
  auto latest = std::find_if(vitalsRelayTimes_.rbegin(), vitalsRelayTimes_.rend(), [](double t) { return t >= 0.0; });
  if (latest == vitalsRelayTimes_.rend()) {
    record.recentTimes = vitalsRelayTimes_;
    return record;
  }
  // The server stamps its relays in order, so the calls within the window are a tail.
  record.earlierBefore = *latest - window;
  auto first = std::find_if(vitalsRelayTimes_.rbegin(), vitalsRelayTimes_.rend(),
                            [&](double t) { return t >= 0.0 && t < record.earlierBefore; });
  record.recentTimes.assign(first.base(), vitalsRelayTimes_.end());
  return record;
}

void Actor::RestoreVitals(float restored_hp, float restored_armor, const Record& history) {
  const int recent = static_cast<int>(history.recentTimes.size());
  if (!history.Valid()) {
    log::Warning("Actor({0}): the kept history ({1} calls, {2} with times) does not add up; not taken", OwnerId(),
                 history.seen, recent);
    return;
  }
  hp = std::min(restored_hp, maxHP);
  armor = std::clamp(restored_armor, 0.0f, maxArmor);
  vitalsSeen_ = history.seen;
  deathIndex_ = history.deathIndex;
  vitalsRelayTimes_.assign(static_cast<std::size_t>(history.seen - recent), history.earlierBefore);
  vitalsRelayTimes_.insert(vitalsRelayTimes_.end(), history.recentTimes.begin(), history.recentTimes.end());
  ArmorChangeDelegate.Raise(armor, maxArmor);
  HPChangeDelegate.Raise(hp, maxHP);
  if (Died()) LieDown();
}

bool Actor::ApplyHit(float damage, int damage_type, const Vec3& hit_pos, const Vec3& hit_dir, int from_id,
                     int weapon_id, int fired_at) {
  if (!Damage::Admit(client(), *this,
                     ReceivedHit{damage, damage_type, hit_pos, hit_dir, from_id, {weapon_id, fired_at}})) {
    return false;
  }
  const float hp_before = hp;
  const float armor_before = armor;
  if (damage_type == static_cast<int>(DamageType::Gas)) {
    hp -= damage;
  } else if (damage_type == static_cast<int>(DamageType::Normal)) {
    armor -= damage;
    if (armor < 0.0f) {
      hp += armor;
      armor = 0.0f;
    }
  }
  if (hp <= 0.0f && immortal) hp = 1.0f;
  HitEvents& hits = HitEvents::Of(client());
  if (hits.applied.HasListeners()) {
    hits.applied.Raise(HitReport{Ref<GameObject>(&gameObject()), OwnerId(), transform().TransformPoint(hit_pos),
                                 transform().TransformDirection(hit_dir),
                                 (hp_before + armor_before) - (std::max(hp, 0.0f) + armor), damage_type, from_id});
  }
  ArmorChangeDelegate.Raise(armor, maxArmor);
  HPChangeDelegate.Raise(hp, maxHP);
  const bool died = hp <= 0.0f;
  if (died) Die(from_id);
  ShowHitEffect(died, hit_pos, hit_dir);
  return true;
}

void Actor::Die(int from_id) {
  LieDown();
  Events(client()).DieEventDelegate.Raise(from_id, OwnerId());
}

void Actor::LieDown() {
  CancelFire();
  if (animator != nullptr) {
    animator->SetLayerWeight(1, 0.0f);  // drop the firing and reloading poses
    animator->SetInteger("DeathRnd", client().random().Range(1, 6));
  }
  if (characterController != nullptr) characterController->SetEnabled(false);
}

void Actor::ShowHitEffect(bool died, const Vec3& hit_pos, const Vec3& hit_dir) {
  GameObject* effect = CacheManager::PopCacheObject(scene(), died ? kDeathEffectId : kHitEffectId);
  if (effect == nullptr) return;  // the pool has said why
  // The hit travelled in this copy's local space; it faces back where the hit came from.
  const Vec3 at = transform().TransformPoint(hit_pos);
  const Vec3 towards = transform().TransformDirection(hit_dir);
  effect->transform().SetPosition(at);
  effect->transform().LookAt(at - towards);
}

void Actor::Heal(float heal_point) {
  if (netView == nullptr) {
    RPCHeal(heal_point);
    return;
  }
  // Through the server like a hit, the owner's own heal too: applied at once on the owner,
  // a heal and a hit that cross would come in opposite orders on the owner and the others,
  // and the owner could live on at hit points the others saw run out.
  netView->Send<calls::character::Heal>(RpcTarget::AllViaServer, heal_point);
}

void Actor::RPCHeal(float heal_point) {
  ApplyHeal(heal_point);
  CountVitalsCall();
}

void Actor::ApplyHeal(float heal_point) {
  if (!HitAuthority::Of(client()).AcceptOwnerCall(netView, calls::character::Heal::kName)) return;
  if (!std::isfinite(heal_point) || heal_point < 0.0f) {
    log::Warning("Actor({0}): heal refused, {1} points", OwnerId(), heal_point);
    return;
  }
  // A heal in flight when the character died (its own first aid, sent a moment before the
  // fatal hit arrived) must not bring the body back to life on some clients only.
  if (Died()) return;
  hp = std::min(hp + heal_point, maxHP);
  HPChangeDelegate.Raise(hp, maxHP);
}

bool Actor::FirstAid() {
  if (Died()) return false;  // no kit is spent on a body
  if (hp >= maxHP - 0.5f) return false;
  if (firstAid < 1) return false;
  firstAid -= 1;
  FirstAidChangeDelegate.Raise(firstAid);
  Heal(ConstData::FirstAidHealPoint);
  return true;
}

bool Actor::GetFirstAid(int count) {
  if (firstAid >= ConstData::FirstAidMaxCount) return false;
  firstAid = std::min(firstAid + count, ConstData::FirstAidMaxCount);
  FirstAidChangeDelegate.Raise(firstAid);
  return true;
}

std::string Actor::SkinPath(int skin_id) const {
  // Two digits at least, zero-padded, the sign before the digits. The id may come from a
  // peer: the magnitude is taken unsigned, since INT_MIN's has no int.
  const unsigned magnitude = skin_id < 0 ? 0u - static_cast<unsigned>(skin_id) : static_cast<unsigned>(skin_id);
  const std::string digits = fmt::format("{:02d}", magnitude);
  return fmt::format("{}{}{}{}", ConstData::SkinFolder, skinNamePrefix, skin_id < 0 ? "-" : "", digits);
}

void Actor::ChangeSkin(int skin_id) {
  if (netView == nullptr) {
    RPCChangeSkin(skin_id);
    return;
  }
  netView->Send<calls::character::ChangeSkin>(RpcTarget::AllBuffered, skin_id);
}

void Actor::RPCChangeSkin(int skin_id) {
  if (!HitAuthority::Of(client()).AcceptOwnerCall(netView, calls::character::ChangeSkin::kName)) return;
  SetSkin(skin_id);
}

void Actor::SetSkin(int skin_id) {
  skinId_ = skin_id;
  const std::string path = SkinPath(skin_id);
  std::shared_ptr<Material> material = client().Get<MaterialLibrary>().Load(path);
  if (material == nullptr) return;  // the library has logged the missing skin
  if (playerRenderer) playerRenderer->SetSharedMaterial(std::move(material));
}

void Actor::RollStart(float duration) {
  rolling = true;
  if (animator != nullptr) {
    animator->SetFloat("RollMultiplier", duration > 0.0f ? 1.0f / duration : 1.0f);
    animator->SetTrigger("Roll");
  }
  SetRollingLayer(true);
  CancelFire();
  CancelReload();
}

void Actor::RollStop() {
  rolling = false;
  SetRollingLayer(false);
}

void Actor::SetRollingLayer(bool rolling_now) {
  gameObject().SetLayer(rolling_now ? layers::kPlayerRolling : layers::kPlayer);
}

void Actor::OnTriggerEnter(Collider& other) {
  GameObject& object = other.gameObject();
  if (object.Layer() != layers::kRoomTile) return;
  RoomTile* tile = object.GetComponent<RoomTile>();
  if (tile != nullptr && currentRoom.get() != tile) currentRoom = Ref<RoomTile>(tile);
}

void Actor::OnNetSerialize(NetStream& stream) {
  if (stream.IsWriting()) {
    stream.SendNext(currentGunIndex);
    stream.SendNext(rolling);
    stream.SendNext(immortal);
    return;
  }
  streamedGunIndex_ = stream.ReceiveNext<int>();
  const bool rolling_now = stream.ReceiveNext<bool>();
  const bool immortal_now = stream.ReceiveNext<bool>();
  if (stream.Failed()) return;
  rolling = rolling_now;
  SetRollingLayer(rolling);
  immortal = immortal_now;
  // Until the gun of the streamed slot has arrived, SwitchGun ignores it; every packet
  // tries again.
  if (streamedGunIndex_ != currentGunIndex) SwitchGun(streamedGunIndex_);
}

}  // namespace gb
