#include "content/WeaponTable.h"

#include <algorithm>
#include <cmath>

#include "common/ConstData.h"
#include "rules/HitPlausibility.h"
#include "weapons/GrenadeBullet.h"

namespace gb {

namespace {

using BT = Bullet::BulletType;
using GT = Gun::GunType;
using AT = Gun::GunAnimType;

}  // namespace

// Characters have 100 hit points. Roughly: the hand gun kills in 9 hits at 4 a second, the
// rifle in 13 at 10 a second, the shotgun in two close blasts, the grenade launcher in two
// blasts, the circle gun's loops sweep a corridor.
// The rows keep a gun's fields in groups (identity, clip, firing, sounds, projectile), which
// clang-format would put one to a line.
// clang-format off
const std::vector<WeaponStats>& WeaponTable::All() {
  static const std::vector<WeaponStats> kRows{
      // The hand gun every character starts with: never runs dry, reloads quickly.
      {.gunID = 1, .resource = "Weapons/HandGun", .gunType = GT::HandGun, .gunAnimType = AT::HandGun,
       .clipSize = 12, .ammoMax = 200, .infiniteAmmo = true, .reloadDuration = 1.2f,
       .fireRate = 4.0f, .fireCount = 1, .fireDuration = 0.0f, .aimSpread = 2.0f,
       .fireSound = "HandGunShot", .reloadSound = "Reload",
       .bulletType = BT::Projectile, .bulletID = 1801, .bulletResource = "Bullets/HandGunBullet",
       .bulletDamage = 12.0f, .flySpeed = 22.0f, .maxFlyDuration = 1.4f},
      // Fast, accurate enough, long range; empties its clip in three seconds.
      {.gunID = 2, .resource = "Weapons/Rifle", .gunType = GT::AssultRifle, .gunAnimType = AT::Rifle,
       .clipSize = 30, .ammoMax = 200, .infiniteAmmo = false, .reloadDuration = 1.8f,
       .fireRate = 10.0f, .fireCount = 1, .fireDuration = 0.0f, .aimSpread = 3.0f,
       .fireSound = "RifleShot", .reloadSound = "Reload",
       .bulletType = BT::Projectile, .bulletID = 1802, .bulletResource = "Bullets/RifleBullet",
       .bulletDamage = 8.0f, .flySpeed = 32.0f, .maxFlyDuration = 1.2f},
      // Six pellets in one blast, wide and short: deadly close, harmless far.
      {.gunID = 3, .resource = "Weapons/Shotgun", .gunType = GT::Shotgun, .gunAnimType = AT::Rifle,
       .clipSize = 6, .ammoMax = 60, .infiniteAmmo = false, .reloadDuration = 2.2f,
       .fireRate = 1.25f, .fireCount = 6, .fireDuration = 0.0f, .aimSpread = 12.0f,
       .fireSound = "ShotgunShot", .reloadSound = "Reload",
       .bulletType = BT::Projectile, .bulletID = 1803, .bulletResource = "Bullets/ShotgunPellet",
       .bulletDamage = 10.0f, .flySpeed = 24.0f, .maxFlyDuration = 0.45f},
      // Lobbed grenades that bounce off walls and burst on props, characters and monsters.
      {.gunID = 4, .resource = "Weapons/GrenadeLauncher", .gunType = GT::GrenadeLauncher, .gunAnimType = AT::Rifle,
       .clipSize = 4, .ammoMax = 24, .infiniteAmmo = false, .reloadDuration = 2.5f,
       .fireRate = 0.8f, .fireCount = 1, .fireDuration = 0.0f, .aimSpread = 1.0f,
       .fireSound = "", .reloadSound = "Reload",
       .bulletType = BT::Grenade, .bulletID = 1804, .bulletResource = "Bullets/Grenade",
       .bulletDamage = 55.0f, .flySpeed = 10.0f, .maxFlyDuration = 0.0f,
       .upSpeed = 3.0f, .explodeRadius = 2.5f},
      // Bursts of three slow shots that curl left in tight loops as they drift forward.
      {.gunID = 5, .resource = "Weapons/CircleGun", .gunType = GT::HandGun, .gunAnimType = AT::HandGun,
       .clipSize = 24, .ammoMax = 120, .infiniteAmmo = false, .reloadDuration = 1.6f,
       .fireRate = 2.5f, .fireCount = 3, .fireDuration = 0.3f, .aimSpread = 5.0f,
       .fireSound = "CircleShot", .reloadSound = "Reload",
       .bulletType = BT::Projectile, .bulletID = 1805, .bulletResource = "Bullets/CircleBullet",
       .bulletDamage = 10.0f, .flySpeed = 8.0f, .maxFlyDuration = 2.5f,
       .circleRadius = 1.0f, .circleMultiplier = 7.0f},
  };
  return kRows;
}
// clang-format on

// 100 energy lasts 10 s of fire; 30 a second of contact takes a fresh character down in a
// little over 3 s, which the target can answer by rolling out of it.
// clang-format off
const LaserStats WeaponTable::kLaser{
    .gunID = 6, .resource = "Weapons/LaserGun", .beamDamagePerSecond = 30.0f, .energyCostPerSec = 10.0f,
    .energyMax = 100, .fireSound = "LaserShot",
    .maxSegmentLength = 10.0f, .maxReflection = 2, .doDamageInterval = 0.3f, .laserWidth = 0.2f, .beamWidth = 0.12f,
};
// clang-format on

void WeaponTable::RegisterHitLimits(Client& client) {
  HitPlausibility& checks = HitPlausibility::Of(client);
  // Hits of shots fired up to this long apart may arrive together: the slowest projectile's
  // flight (a grenade's fuse) and half a second of network delay on top.
  constexpr float kArrivalSpread = 0.5f;
  for (const WeaponStats& row : All()) {
    HitPlausibility::WeaponLimit limit;
    limit.damage = row.bulletDamage;
    limit.shotsPerSecond = row.fireRate;
    const bool blast = row.bulletType == Bullet::BulletType::Grenade;
    // A blast hits every other character in its radius at once.
    limit.hitsPerShot = blast ? ConstData::MaxPlayer - 1 : std::max(row.fireCount, 1);
    const float flight = blast ? GrenadeBullet::MaxFlyDuration : row.maxFlyDuration + row.fireDuration;
    limit.burstShots = 1 + static_cast<int>(std::ceil((flight + kArrivalSpread) * row.fireRate));
    limit.flightSeconds = flight;
    checks.SetWeapon(row.gunID, limit);
  }
  HitPlausibility::WeaponLimit beam;
  beam.beam = true;
  beam.damage = kLaser.beamDamagePerSecond;
  beam.beamPieces = kLaser.maxReflection + 1;
  beam.deliveryInterval = kLaser.doDamageInterval;
  // Every character the beam touches takes a delivery each interval, and one more when the
  // beam goes off.
  beam.shotsPerSecond = 1.0f / kLaser.doDamageInterval;
  beam.hitsPerShot = ConstData::MaxPlayer - 1;
  beam.burstShots = 3;
  beam.flightSeconds = kLaser.doDamageInterval;
  checks.SetWeapon(kLaser.gunID, beam);
}

const WeaponStats* WeaponTable::Find(int gun_id) {
  for (const WeaponStats& row : All()) {
    if (row.gunID == gun_id) return &row;
  }
  return nullptr;
}

}  // namespace gb
