#pragma once
// "Weapons/LaserGun": the energy laser (weapon 6). A networked object with its LaserGun,
// the laser's look from WeaponVisuals, a muzzle at the emitter's tip and, under the
// muzzle, the beam: a LaserBullet with its LineRenderer and one spark per piece. Every
// value that makes the laser play as it does is in kLaser.
namespace gb {

class Client;

class LaserGunPrefab {
 public:
  static constexpr const char* kPath = "Weapons/LaserGun";

  struct Config {
    int gunID;
    float beamDamagePerSecond;  // Gun::bulletDamage
    float energyCostPerSec;
    int energyMax;  // Gun::ammoMax
    float maxSegmentLength;
    int maxReflection;
    float doDamageInterval;
    float laserWidth;
    float beamWidth;  // drawn width of the line
  };
  static const Config kLaser;

  static void Register(Client& client);
};

}  // namespace gb
