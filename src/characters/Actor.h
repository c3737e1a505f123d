#pragma once
// Actor: the networked character. One copy exists on every client of the room; the
// client that created it owns it, and its owner's player number names the character
// everywhere. Hit points are not authoritative anywhere: whoever detects a hit broadcasts
// the hit call (calls::character::Hit) and every client applies it to its own copy, so every copy reaches 0 hit points
// and raises the die event on its own client. The owner streams the current slot, the
// rolling flag and the immortal flag to the other copies.
//
// One order for hit points: every hit and heal goes through the server, the sender's own
// included, and every client applies them in the order the server relayed them, so every
// copy of a character goes through the same hit-point history. Its place in that history
// (VitalsSeen) is what a shot carries to show its shooter was alive when it fired
// (HitPlausibility); once the match is decided (one player left) no hit is applied.
//
// The character is a damage target (DamageTarget: hits reach it through the damage entry,
// Damage), a hit-point history (HitHistory: what the receivers judge a shot by) and a gun
// holder (GunHolder: what its guns need of it).
//
// The three "static" events (create, destroy, die) are per client (Actor::Events), so
// several clients can share one process.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/ConstData.h"
#include "common/Event.h"
#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/net/NetObserver.h"
#include "rules/DamageTarget.h"
#include "rules/DamageType.h"
#include "rules/HitHistory.h"
#include "rules/HitSource.h"
#include "weapons/GunHolder.h"

namespace gb {

class Animator;
class CharacterController;
class Client;
class GameObject;
class Gun;
class MeshRenderer;
class NetworkView;
class RoomTile;
class Transform;

class Actor : public Component, public NetObserver, public DamageTarget, public HitHistory, public GunHolder {
 public:
  // The wire's damage types under the names the character's callers use.
  using DamageType = gb::DamageType;
  static constexpr DamageType Normal = DamageType::Normal;
  static constexpr DamageType Gas = DamageType::Gas;
  // Resource ids of the pooled effects.
  static constexpr int kDeathEffectId = 2000;
  static constexpr int kHitEffectId = 2001;

  // The events every character of a client raises; the match controller listens here.
  struct StaticEvents {
    // After the character is registered; network copies included.
    Event<Actor*> ActorCreateDelegate;
    Event<Actor*> ActorDestroyDelegate;
    // (killer id, dead player number), once per character, inside the fatal hit.
    Event<int, int> DieEventDelegate;
  };
  static StaticEvents& Events(Client& client);

  // Configuration, in declaration order.
  float maxHP = 100.0f;
  float hp = 100.0f;
  float maxArmor = 0.0f;
  float armor = 0.0f;
  int firstAid = 0;
  float runSpeed = 3.0f;
  float rollSpeed = 6.0f;
  float rollDuration = 0.5f;
  float rollCoolDownDuration = 2.0f;
  Ref<GameObject> minimapIndicator;
  Ref<MeshRenderer> playerRenderer;
  Ref<GameObject> weaponHolder;
  int defaultGunID = 0;
  std::string handGunController;
  std::string assaultController;
  std::string skinNamePrefix = ConstData::SkinNamePrefix;
  int currentGunIndex = -1;
  std::array<Ref<Gun>, ConstData::MaxGuns> guns{};

  NetworkView* netView = nullptr;
  Animator* animator = nullptr;
  bool rolling = false;
  bool immortal = false;

  Event<int, int> GetNewGunDelegate;        // slot, gun id
  Event<int, int, int> DropGunDelegate;     // slot, gun id, reserve ammunition
  Event<float, float> HPChangeDelegate;     // hp, max hp
  Event<float, float> ArmorChangeDelegate;  // armour, max armour
  Event<int, int, int> AmmoChangeDelegate;  // slot, clip, reserve
  Event<float, bool> GunReloadProgressDelegate;
  Event<int> FirstAidChangeDelegate;

  CharacterController* characterController = nullptr;
  // The room whose volume this character entered last; leaving a room keeps it.
  Ref<RoomTile> currentRoom;

  bool Died() const override { return hp <= 0.0f; }
  // The owner's player number (0 before the object is networked).
  int OwnerId() const;

  // The remote call of a hit, sent to every copy through the server with no check of its
  // own: game code hurts a character through the damage entry (Damage::Inflict), which
  // calls this for what it lets through. Without hit_pos and hit_dir the hit lands on the
  // front of the capsule.
  void Hit(float damage, DamageType damage_type, int from_id, const HitSource& source = {});
  // hit_pos and hit_dir in the character's local space, so every client can place the
  // effect on its own copy.
  void Hit(float damage, DamageType damage_type, const Vec3& hit_pos, const Vec3& hit_dir, int from_id,
           const HitSource& source = {});
  void Heal(float heal_point);
  bool FirstAid();
  bool GetFirstAid(int count);
  void ChangeSkin(int skin_id);
  void RollStart(float duration);
  void RollStop();

  // --- weapon slots. The owner's client takes, drops and fires guns; every client seats
  // the gun objects as their creations arrive and follows the current slot.
  // The gun of the current slot; none without a current slot, or while its slot is empty
  // (between a drop and the arrival of the replacement).
  Gun* CurrentGun() const;
  // Lowest empty slot, or -1 when all hold a gun.
  int GetFreeGunSlot() const;
  // Lowest slot holding weapon gun_id, or -1.
  int HasGun(int gun_id) const;
  // The slot's gun takes the ammunition (Gun::FillAmmo); false for an empty slot.
  bool FillAmmo(int index, int ammo_count);
  bool FillAmmo(int ammo_count);
  // Owner only: creates weapon gun_id over the network for slot `index`, dropping the
  // gun the slot held. The same weapon again is refused (FillAmmo is the way to add
  // ammunition). The new gun is seated and current when this returns.
  void GetGun(int index, int gun_id, int ammo_count);
  // Seats a gun object just created on this client (called by the gun's creation hook).
  void SeatGun(int index, int gun_id, int ammo_count, Gun& new_gun) override;
  // Makes slot idx current; a negative index or an empty slot is ignored.
  void SwitchGun(int idx);
  // For listeners that came after the guns were seated (the HUD of a character taken back
  // after a restart): every gun held is announced as if just taken, the current one last,
  // and its ammunition relayed from now on.
  void AnnounceGuns();
  // Forwarded to the current gun; nothing without one.
  void TriggerDown();
  void TriggerUp();
  void CancelFire();
  void Reload();
  void CancelReload();
  void Aim(const Vec3& dir);

  // The material path of a skin: "PlayerSkins/{prefix}{id:D2}".
  std::string SkinPath(int skin_id) const;
  int SkinId() const { return skinId_; }
  // The slot the owner streams; the weapon slots switch to it once that gun exists.
  int StreamedGunIndex() const { return streamedGunIndex_; }

  // Hit-point calls (hits and heals) this copy has taken in the server's order so far, the
  // one being run not yet counted: the same on every client at the same place.
  int VitalsSeen() const override { return vitalsSeen_; }
  // The place of the call that killed the character (-1 while it lives).
  int DeathIndex() const override { return deathIndex_; }
  // The server's relay time of the call at `index` of that history (-1: unknown, a call
  // this client ran itself).
  double VitalsRelayTime(int index) const override;
  // The history as a restarted client keeps it (HitHistory::Record): the relay times of
  // the calls relayed within `window` seconds of the latest one.
  HitHistory::Record KeepHistory(double window) const;
  // A copy made again by a restarted client goes on from where the process before left
  // it (MatchRejoin), before the room's replay of the time away reaches it: hit points,
  // armour and the history. A dead one lies down without a second death.
  void RestoreVitals(float restored_hp, float restored_armor, const HitHistory::Record& history);

  // DamageTarget.
  Kind TargetKind() const override { return Kind::Character; }
  int TargetNumber() const override { return OwnerId(); }
  Component& TargetComponent() override { return *this; }
  const Component& TargetComponent() const override { return *this; }
  const NetworkView* TargetView() const override { return netView; }
  std::string TargetName() const override;
  void SendHit(const DamageRequest& hit) override;

  // GunHolder.
  Component& HolderComponent() override { return *this; }
  Vec3 HolderForward() const override;
  Collider* BodyCollider() const override;

  // Remote-call receivers.
  void RPCHit(float damage, int damage_type, Vec3 hit_pos, Vec3 hit_dir, int from_id, int weapon_id, int fired_at);
  void RPCHeal(float heal_point);
  void RPCChangeSkin(int skin_id);
  // Master only: the pickup of a gun the owner dropped, carrying its ammunition.
  void RPCDropGun(Vec3 position, int gun_id, int ammo_count);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnTriggerEnter(Collider& other) override;
  void OnNetSerialize(NetStream& stream) override;

 private:
  void SetSkin(int skin_id);
  void SetRollingLayer(bool rolling_now);
  void Die(int from_id);
  // The body's look and stillness, without the die event.
  void LieDown();
  void ShowHitEffect(bool died, const Vec3& hit_pos, const Vec3& hit_dir);
  void DropGun(int idx);
  void SubscribeGunRelays(int index, Gun& gun);
  void RelayAmmo(int index, Gun& gun);
  void OnGunReloadProgress(float fraction, bool finished);
  void OnGunReloadStart(float duration);
  void OnGunFireStart();
  void OnGunFireStop();

  void ApplyHeal(float heal_point);
  void CountVitalsCall();
  bool ApplyHit(float damage, int damage_type, const Vec3& hit_pos, const Vec3& hit_dir, int from_id, int weapon_id,
                int fired_at);

  bool registered_ = false;
  int vitalsSeen_ = 0;
  int deathIndex_ = -1;
  std::vector<double> vitalsRelayTimes_;
  int skinId_ = 0;
  int streamedGunIndex_ = -1;
};

}  // namespace gb
