#pragma once
// "Weapons/LaserGun": the energy laser (weapon 6). A networked object with its LaserGun,
// the laser's look from WeaponVisuals, a muzzle at the emitter's tip and, under the
// muzzle, the beam: a LaserBullet with its LineRenderer and one spark per piece. Every
// value that makes the laser play as it does is its row in WeaponTable.
#include "content/WeaponTable.h"

namespace gb {

class Client;

class LaserGunPrefab {
 public:
  static constexpr const char* kPath = "Weapons/LaserGun";  // WeaponTable::kLaser.resource

  // Its configuration: WeaponTable::kLaser.
  static const LaserStats& kLaser;

  static void Register(Client& client);
};

}  // namespace gb
