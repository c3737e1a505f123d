#include "weapons/LaserGun.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetStream.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/CharacterController.h"
#include "weapons/GunHolder.h"
#include "weapons/LaserBullet.h"

namespace gb {

int LaserGun::ClipRemain() const { return static_cast<int>(std::ceil(energyRemain)); }

bool LaserGun::FillAmmo(int ammo_count) {
  if (infiniteAmmo) {
    energyRemain = static_cast<float>(ammoMax);
    return false;
  }
  if (AmmoRemain() + ClipRemain() >= ammoMax) return false;
  // As for every gun, a negative count (a malformed pickup) adds nothing.
  const float added = static_cast<float>(std::max(ammo_count, 0));
  energyRemain = std::min(energyRemain + added, static_cast<float>(ammoMax));
  AmmoCountChanged();
  return true;
}

void LaserGun::SetAmmo(int clip, int reserve) {
  energyRemain = static_cast<float>(clip + reserve);
  ammoRemain = 0;
}

void LaserGun::OnNetInstantiate(NetworkView& view) {
  energyRemain = 0.0f;
  Gun::OnNetInstantiate(view);
}

void LaserGun::Awake() {
  if (!laserBullet) return;
  laserBullet->damage = bulletDamage;
  laserBullet->transform().SetParent(&Muzzle().transform(), true);
  laserBullet->Hide();
}

void LaserGun::Start() {
  // Whatever reached the reserve before the first frame becomes energy.
  if (!ammoRestored) energyRemain += static_cast<float>(ammoRemain);
  ammoRemain = 0;
  AmmoCountChanged();
}

void LaserGun::TriggerDown() {
  if (triggerDown || energyRemain <= 0.0f) return;
  triggerDown = true;
  FireStartDelegate.Raise();
  BeamOn();
}

void LaserGun::TriggerUp() { StopFiring(); }
void LaserGun::CancelFire() { StopFiring(); }
// Switched away (another slot became current): the beam goes off with it.
void LaserGun::OnDisable() {
  if (IsDestroyed()) {
    // Going with its object or its scene: the characters in the beam may already be gone,
    // and a delivery now would go out from a scene the room has left.
    triggerDown = false;
    StopSound();
    return;
  }
  StopFiring();
  // A copy that follows a stream has its beam on without its trigger down.
  if (laserBullet && laserBullet->gameObject().ActiveSelf()) BeamOff();
}

void LaserGun::StopFiring() {
  if (!triggerDown) return;
  triggerDown = false;
  FireStopDelegate.Raise();
  BeamOff();
}

Vec3 LaserGun::OwnerForward() const {
  const GunHolder* owner = Owner();
  return owner != nullptr ? owner->HolderForward() : transform().Forward();
}

void LaserGun::BeamOn() {
  if (!fireSound.empty()) soundObj = IAudio::Of(client()).PlayAttached(fireSound, gameObject());
  if (!laserBullet) return;
  const int shooter = netView != nullptr ? netView->OwnerNumber() : 0;
  Collider* body = Owner() != nullptr ? Owner()->BodyCollider() : nullptr;
  laserBullet->source = ShotSource();
  laserBullet->Fire(shooter, Muzzle().transform().Position(), OwnerForward(), body);
}

void LaserGun::BeamOff() {
  StopSound();
  if (laserBullet) laserBullet->Hide();
}

void LaserGun::StopSound() {
  if (soundObj == 0) return;
  IAudio::Of(client()).Stop(soundObj);
  soundObj = 0;
}

void LaserGun::Update() {
  // The beam follows the way the character faces, not the aim stick.
  if (laserBullet && laserBullet->gameObject().ActiveSelf()) laserBullet->ReAim(OwnerForward());
  const bool mine = netView == nullptr || netView->IsMine();
  if (!mine || !Firing()) return;
  if (Owner() != nullptr && Owner()->Died()) {
    CancelFire();
    return;
  }
  energyRemain -= energyCostPerSec * client().time().DeltaTime();
  if (energyRemain <= 0.0f) {
    energyRemain = 0.0f;
    CancelFire();
  }
  AmmoCountChanged();
}

void LaserGun::OnNetSerialize(NetStream& stream) {
  if (stream.IsWriting()) {
    stream.SendNext(Firing());
    return;
  }
  const bool firing = stream.ReceiveNext<bool>();
  if (stream.Failed() || !laserBullet) return;
  // Only the beam follows the owner; this copy's trigger and energy stay as they are.
  const bool shown = laserBullet->gameObject().ActiveSelf();
  if (firing && !shown) {
    BeamOn();
  } else if (!firing && shown) {
    BeamOff();
  }
}

}  // namespace gb
