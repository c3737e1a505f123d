#pragma once
// "Weapons/LaserGun": the energy laser (weapon 6). A networked object with its LaserGun,
// the laser's look from WeaponVisuals, a muzzle at the emitter's tip and, under the
// muzzle, the beam: a LaserBullet with its LineRenderer and one spark per piece. Every
// value that makes the laser play as it does is its row in WeaponSpecs.
#include "content/WeaponSpecs.h"

namespace gb {

class Client;

class LaserGunPrefab {
 public:
  static constexpr const char* kPath = "Weapons/LaserGun";  // WeaponSpecs::kLaser.resource

  // Its configuration: WeaponSpecs::kLaser.
  static const LaserSpec& kLaser;

  static void Register(Client& client);
};

}  // namespace gb
