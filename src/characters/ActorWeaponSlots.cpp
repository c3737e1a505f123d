// Actor's weapon slots: taking, seating, dropping and switching guns, the commands
// forwarded to the current gun and the relays of the gun's events to the animator and to
// the character's own events (which the local player's HUD follows).
#include <fmt/format.h>

#include <cmath>

#include "characters/Actor.h"
#include "common/Log.h"
#include "data/CoreDataManager.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "rules/HitAuthority.h"
#include "rules/RemoteCalls.h"
#include "weapons/Gun.h"

namespace gb {

namespace {

constexpr int kPoseLayer = 1;  // the animator layer of the firing and reloading poses

bool ValidSlot(int index) { return index >= 0 && index < ConstData::MaxGuns; }

}  // namespace

Gun* Actor::CurrentGun() const {
  if (!ValidSlot(currentGunIndex)) return nullptr;
  return guns[static_cast<std::size_t>(currentGunIndex)].get();
}

int Actor::GetFreeGunSlot() const {
  for (int i = 0; i < ConstData::MaxGuns; ++i) {
    if (!guns[static_cast<std::size_t>(i)]) return i;
  }
  return -1;
}

int Actor::HasGun(int gun_id) const {
  for (int i = 0; i < ConstData::MaxGuns; ++i) {
    const Gun* gun = guns[static_cast<std::size_t>(i)].get();
    if (gun != nullptr && gun->gunID == gun_id) return i;
  }
  return -1;
}

bool Actor::FillAmmo(int index, int ammo_count) {
  Gun* gun = ValidSlot(index) ? guns[static_cast<std::size_t>(index)].get() : nullptr;
  return gun != nullptr && gun->FillAmmo(ammo_count);
}

bool Actor::FillAmmo(int ammo_count) { return FillAmmo(currentGunIndex, ammo_count); }

void Actor::GetGun(int index, int gun_id, int ammo_count) {
  if (!ValidSlot(index)) {
    log::Warning("Actor({0}): no weapon slot {1}", OwnerId(), index);
    return;
  }
  Gun* held = guns[static_cast<std::size_t>(index)].get();
  if (held != nullptr && held->gunID == gun_id) {
    log::Warning("Use FillAmmo instead of GetGun to fill ammo");
    return;
  }
  // Looked up before the old gun goes, so a weapon without a resource costs nothing.
  const std::optional<std::string> resource = CoreDataManager::Tables(client()).weaponPrefab.GetValue(gun_id);
  if (!resource || resource->empty()) return;  // the table has said which id
  if (held != nullptr) DropGun(index);
  // Seated by the gun's creation hook, here at once and on the others when it arrives.
  client().Get<NetClient>().Instantiate(*resource, Vec3(0.0f), kIdentityRotation, 0,
                                        NetValues{index, gun_id, ammo_count});
}

void Actor::SeatGun(int index, int gun_id, int ammo_count, Gun& new_gun) {
  if (!ValidSlot(index)) return;
  guns[static_cast<std::size_t>(index)] = Ref<Gun>(&new_gun);
  Transform& gun_transform = new_gun.transform();
  gun_transform.SetParent(weaponHolder ? &weaponHolder->transform() : &transform(), false);
  gun_transform.SetLocalPosition(Vec3(0.0f));
  gun_transform.SetLocalRotation(kIdentityRotation);
  gun_transform.SetLocalScale(Vec3(1.0f));
  new_gun.gunID = gun_id;
  SubscribeGunRelays(index, new_gun);
  GetNewGunDelegate.Raise(index, gun_id);
  new_gun.FillAmmo(ammo_count);
  SwitchGun(index);
}

void Actor::SubscribeGunRelays(int index, Gun& gun) {
  // The gun holds these callbacks and dies first or with its character (it hangs under
  // it); the weak reference covers a gun that outlives a destroyed character copy.
  const Ref<Actor> self(this);
  gun.ReloadProgressDelegate.Add([self](float fraction, bool finished) {
    if (self) self->OnGunReloadProgress(fraction, finished);
  });
  gun.ReloadStartDelegate.Add([self](float duration) {
    if (self) self->OnGunReloadStart(duration);
  });
  gun.FireStartDelegate.Add([self] {
    if (self) self->OnGunFireStart();
  });
  gun.FireStopDelegate.Add([self] {
    if (self) self->OnGunFireStop();
  });
  // Only characters somebody follows the ammunition of (the local player's HUD) relay
  // it, so remote copies never raise ammunition events.
  if (AmmoChangeDelegate.HasListeners()) RelayAmmo(index, gun);
}

void Actor::RelayAmmo(int index, Gun& gun) {
  const Ref<Actor> self(this);
  gun.AmmoChangeDelegate.Add([self, index](int clip, int reserve) {
    if (self) self->AmmoChangeDelegate.Raise(index, clip, reserve);
  });
}

void Actor::AnnounceGuns() {
  auto announce = [this](int index) {
    Gun* gun = guns[static_cast<std::size_t>(index)].get();
    if (gun == nullptr) return;
    // The character's relay is the gun's only listener; one that has it keeps it.
    if (AmmoChangeDelegate.HasListeners() && !gun->AmmoChangeDelegate.HasListeners()) RelayAmmo(index, *gun);
    GetNewGunDelegate.Raise(index, gun->gunID);
    gun->AmmoCountChanged();
  };
  // A listener may switch to the gun it hears of (the HUD highlights it, and its toggle
  // switches): the current slot goes last so that it stays current.
  const int current = currentGunIndex;
  for (int i = 0; i < ConstData::MaxGuns; ++i) {
    if (i != current) announce(i);
  }
  if (ValidSlot(current)) {
    announce(current);
    SwitchGun(current);
  }
}

void Actor::DropGun(int idx) {
  Gun* gun = ValidSlot(idx) ? guns[static_cast<std::size_t>(idx)].get() : nullptr;
  if (gun == nullptr) return;
  gun->CancelFire();
  const int gun_id = gun->gunID;
  const int reserve = gun->AmmoRemain();
  // The pickup keeps everything the gun held, clip and reserve together.
  const int carried = gun->ClipRemain() + gun->AmmoRemain();
  if (netView != nullptr) {
    netView->Send<calls::character::DropGun>(RpcTarget::MasterClient, transform().Position(), gun_id, carried);
  } else {
    RPCDropGun(transform().Position(), gun_id, carried);
  }
  client().Get<NetClient>().Destroy(&gun->gameObject());
  guns[static_cast<std::size_t>(idx)].reset();
  DropGunDelegate.Raise(idx, gun_id, reserve);
}

void Actor::RPCDropGun(Vec3 position, int gun_id, int ammo_count) {
  NetClient& net = client().Get<NetClient>();
  if (net.InRoom() && !net.IsMasterClient()) return;
  // Only the owner drops its guns; the position becomes a room object's, so it must be a
  // real place, and the count a real amount.
  if (netView != nullptr && !netView->CallFromOwner()) {
    HitAuthority::Of(client()).Refuse(
        fmt::format("Actor({0}): gun drop from player {1} refused", OwnerId(), net.CurrentRpcSender()));
    return;
  }
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) || ammo_count < 0) {
    log::Warning("Actor({0}): gun drop of weapon {1} with {2} rounds refused", OwnerId(), gun_id, ammo_count);
    return;
  }
  CoreDataTables& tables = CoreDataManager::Tables(client());
  if (!tables.Init()) return;
  const auto weapon = tables.weaponData.find(gun_id);
  if (weapon == tables.weaponData.end()) {
    log::Warning("Data not found: id={0}", gun_id);
    return;
  }
  const std::optional<std::string> item = tables.itemPrefab.GetValue(weapon->second.itemID);
  if (!item || item->empty()) return;
  // A room object, so the pickup stays when the player who dropped it leaves.
  net.InstantiateRoomObject(*item, position, kIdentityRotation, 0, NetValues{ammo_count});
}

void Actor::SwitchGun(int idx) {
  if (Died()) return;  // a body's hands are still
  if (!ValidSlot(idx) || !guns[static_cast<std::size_t>(idx)]) return;
  Gun* previous = CurrentGun();
  if (previous != nullptr) previous->CancelFire();
  GunReloadProgressDelegate.Raise(0.0f, true);  // ends any reload display
  if (previous != nullptr) previous->gameObject().SetActive(false);
  currentGunIndex = idx;
  Gun& gun = *guns[static_cast<std::size_t>(idx)];
  gun.gameObject().SetActive(true);
  if (animator == nullptr) return;
  if (gun.gunAnimType == Gun::GunAnimType::Rifle) {
    animator->SetAnimationSet(assaultController);
  } else if (gun.gunAnimType == Gun::GunAnimType::HandGun) {
    animator->SetAnimationSet(handGunController);
  }
}

// A dead character's inputs do nothing: no trigger, no aim, no reload, no switch.
void Actor::TriggerDown() {
  if (Died()) return;
  if (Gun* gun = CurrentGun()) gun->TriggerDown();
}

void Actor::TriggerUp() {
  if (Gun* gun = CurrentGun()) gun->TriggerUp();
}

void Actor::CancelFire() {
  if (Gun* gun = CurrentGun()) gun->CancelFire();
}

void Actor::Reload() {
  if (Died()) return;
  if (Gun* gun = CurrentGun()) gun->Reload();
}

void Actor::CancelReload() {
  if (Gun* gun = CurrentGun()) gun->CancelReload();
}

void Actor::Aim(const Vec3& dir) {
  if (Died()) return;
  if (Gun* gun = CurrentGun()) gun->AimDirection(dir);
}

void Actor::OnGunReloadProgress(float fraction, bool finished) {
  GunReloadProgressDelegate.Raise(fraction, finished);
  if (finished && animator != nullptr) animator->SetLayerWeight(kPoseLayer, 0.0f);
}

void Actor::OnGunReloadStart(float duration) {
  if (animator == nullptr) return;
  // A reload shortened below nothing by a long fire pose still plays, at full speed.
  animator->SetFloat("ReloadMultiplier", duration > 0.0f ? 1.0f / duration : 1.0f);
  animator->SetTrigger("Reload");
  animator->SetLayerWeight(kPoseLayer, 1.0f);
}

void Actor::OnGunFireStart() {
  if (animator == nullptr) return;
  animator->SetTrigger("Firing");
  animator->SetLayerWeight(kPoseLayer, 1.0f);
}

void Actor::OnGunFireStop() {
  if (animator == nullptr) return;
  // A reload under way keeps the pose.
  const Gun* gun = CurrentGun();
  if (gun == nullptr || !gun->Reloading()) animator->SetLayerWeight(kPoseLayer, 0.0f);
}

}  // namespace gb
