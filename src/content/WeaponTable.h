#pragma once
// WeaponTable: the configuration of every weapon of the game, one row per weapon. For
// the projectile weapons: its gun (clip, reserve, rate, spread, sounds), the projectile it fires (pool or
// resource id, damage, speed, lifetime) and that projectile's own shape of flight. The
// weapon prefabs (WeaponPrefabs) and the projectile prefabs are built from these rows and
// nothing else, so balancing a weapon means editing its row. The laser has a row of its
// own kind (LaserStats), from which LaserGunPrefab builds it.
//
// Ids must match the data tables: gunID is the key of Data/WeaponPrefab (and its
// resource), bulletID the key of Data/ResourceData (and its resource).
#include <vector>

#include "weapons/Bullet.h"
#include "weapons/Gun.h"

namespace gb {

class Client;

struct WeaponStats {
  // The gun.
  int gunID;
  const char* resource;  // "Weapons/..."
  Gun::GunType gunType;
  Gun::GunAnimType gunAnimType;
  int clipSize;
  int ammoMax;
  bool infiniteAmmo;
  float reloadDuration;     // seconds
  float fireRate;           // shots per second
  int fireCount;            // projectiles per shot
  float fireDuration;       // seconds a shot's projectiles are spread over (0: all at once)
  float aimSpread;          // degrees either way
  const char* fireSound;    // per projectile; "" for none
  const char* reloadSound;  // "" for none
  // The projectile.
  Bullet::BulletType bulletType;
  int bulletID;
  const char* bulletResource;  // "Bullets/..."
  float bulletDamage;          // per projectile (a grenade: to everything in its blast)
  float flySpeed;              // units per second (a grenade: its launch speed)
  float maxFlyDuration;        // seconds of flight (a grenade: ignored, its fuse is fixed)
  // Circling projectiles only: the loop's radius and angular speed (radians per second).
  float circleRadius = 0.0f;
  float circleMultiplier = 0.0f;
  // Grenades only: the upward launch speed and the blast radius.
  float upSpeed = 0.0f;
  float explodeRadius = 0.0f;
};

// The energy laser, which fires a beam instead of projectiles (LaserGun, LaserBullet).
struct LaserStats {
  int gunID;
  const char* resource;       // "Weapons/..."
  float beamDamagePerSecond;  // Gun::bulletDamage: per second of contact
  float energyCostPerSec;
  int energyMax;          // Gun::ammoMax
  const char* fireSound;  // looped while the beam is on
  // The beam.
  float maxSegmentLength;
  int maxReflection;       // bounces after the first piece
  float doDamageInterval;  // seconds between deliveries of the gathered damage
  float laserWidth;        // radius of the sweep that finds what the beam touches
  float beamWidth;         // drawn width of the line
};

class WeaponTable {
 public:
  static const LaserStats kLaser;
  static const std::vector<WeaponStats>& All();
  // The row of a weapon id, or null.
  static const WeaponStats* Find(int gun_id);
  // Tells the client's hit checks (HitPlausibility) what each weapon can deal and how fast.
  static void RegisterHitLimits(Client& client);
};

}  // namespace gb
