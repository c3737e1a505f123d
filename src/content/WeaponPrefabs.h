#pragma once
// The projectile weapons' resources, built from the rows of WeaponTable:
// - guns "Weapons/HandGun", "Weapons/Rifle", "Weapons/Shotgun", "Weapons/GrenadeLauncher",
//   "Weapons/CircleGun": a networked ProjectileGun with its look (WeaponVisuals) and a
//   "Muzzle" child where shots leave it;
// - pooled projectiles 1801, 1802, 1803, 1805 ("Bullets/..."): a trigger box on the
//   "Projectile" layer, long enough along the flight to cover one physics step, so a fast
//   shot cannot pass a thin wall between two steps;
// - the grenade 1804 "Bullets/Grenade": a networked bouncing ball with a rigid body whose
//   position the room synchronises for the other clients;
// - the pooled effects 2002 "Effects/MuzzleFlash", 2003 "Effects/Impact" and 2004
//   "Effects/Explosion", which go back to the pool by themselves.
namespace gb {

class Client;

class WeaponPrefabs {
 public:
  static constexpr const char* kMuzzleFlashPath = "Effects/MuzzleFlash";
  static constexpr const char* kImpactPath = "Effects/Impact";
  static constexpr const char* kExplosionPath = "Effects/Explosion";

  static void Register(Client& client);
};

}  // namespace gb
