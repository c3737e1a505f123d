#include "weapons/Gun.h"

#include <algorithm>
#include <optional>

#include "common/ConstData.h"
#include "common/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetValue.h"
#include "platform/net/NetworkView.h"
#include "rules/CharacterDirectory.h"
#include "weapons/GunHolder.h"

namespace gb {

void Gun::AmmoCountChanged() {
  if (!AmmoChangeDelegate.HasListeners()) return;
  AmmoChangeDelegate.Raise(ClipRemain(), infiniteAmmo ? kInfiniteReserveShown : AmmoRemain());
}

bool Gun::FillAmmo(int ammo_count) {
  if (infiniteAmmo) {
    ammoRemain = ammoMax;
    return false;
  }
  if (AmmoRemain() + ClipRemain() >= ammoMax) return false;
  // A count below zero (a malformed pickup or creation) adds nothing rather than emptying
  // the reserve.
  const int added = std::max(ammo_count, 0);
  // The clip counts against the ceiling: with ammoMax 200, clip 20 and reserve 170, a pickup of 30
  // gives min(180, 200) = 180, so 20 of it are lost.
  SetAmmoRemain(std::min(ammoMax - ClipRemain(), AmmoRemain() + added));
  AmmoCountChanged();
  return true;
}

void Gun::RestoreAmmo(int clip, int reserve) {
  // The profile is a file: a count below zero or above what the gun holds is not one it
  // wrote. A gun without a clip size (the laser) holds its ceiling in its one store; a gun
  // that never runs dry keeps its reserve at the ceiling, as its first load leaves it.
  const int most_clip = clipSize > 0 ? std::min(clipSize, ammoMax) : ammoMax;
  const int kept_clip = std::clamp(clip, 0, most_clip);
  SetAmmo(kept_clip, std::clamp(reserve, 0, infiniteAmmo ? ammoMax : ammoMax - kept_clip));
  ammoRestored = true;
  AmmoCountChanged();
}

void Gun::SetAmmo(int clip, int reserve) {
  clipRemain = clip;
  ammoRemain = reserve;
}

void Gun::TriggerDown() { triggerDown = true; }

void Gun::AimDirection(const Vec3& dir) { aimDirection = dir; }

void Gun::TriggerUp() { triggerDown = false; }

void Gun::CancelFire() { triggerDown = false; }

HitSource Gun::ShotSource() const {
  const GunHolder* owner = Owner();
  return HitSource{gunID, owner != nullptr ? owner->VitalsSeen() : 0};
}

void Gun::BindOwner(GunHolder* holder) {
  owner_ = holder;
  ownerLife_ = holder != nullptr ? Ref<Component>(&holder->HolderComponent()) : Ref<Component>();
}

GameObject& Gun::Muzzle() const { return muzzlePosition ? *muzzlePosition : gameObject(); }

void Gun::OnNetInstantiate(NetworkView& view) {
  clipRemain = 0;
  ammoRemain = 0;
  netView = &view;
  // The creation data come from the owner's client: three ints, the slot in range.
  const NetValues& data = view.InstantiationData();
  std::optional<int> slot, gun_id, ammo_count;
  if (data.size() >= 3) {
    slot = FromNetValue<int>(data[0]);
    gun_id = FromNetValue<int>(data[1]);
    ammo_count = FromNetValue<int>(data[2]);
  }
  if (!slot || !gun_id || !ammo_count || *slot < 0 || *slot >= ConstData::MaxGuns) {
    log::Warning("Gun of player {0}: creation data is not (slot 0..{1}, weapon id, ammunition); not taken",
                 view.OwnerNumber(), ConstData::MaxGuns - 1);
    return;
  }
  GunHolder* owner = CharacterDirectory::Of(scene()).Find<GunHolder>(view.OwnerNumber());
  BindOwner(owner);
  if (owner == nullptr) {
    log::Warning("Actor({0}) not found when get weapon({1})", view.OwnerNumber(), *gun_id);
    return;
  }
  owner->SeatGun(*slot, *gun_id, *ammo_count, *this);
}

}  // namespace gb
