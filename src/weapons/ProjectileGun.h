#pragma once
// ProjectileGun: the weapon class of hand guns, rifles, shotguns, circle guns and grenade
// launchers. While the trigger is held it fires at fireRate from the clip; one shot takes
// one round and launches fireCount projectiles, together (a shotgun's pellets) or spread
// over fireDuration (a burst), each turned by its own random angle within ±aimSpread.
//
// Ordinary projectiles are announced by one remote call (calls::gun::FireProjectile) per projectile, and every
// client flies its own pooled copy; grenades are networked objects launched by the
// shooter's client alone. Firing, reloading and ammunition run on the owner's client, the
// only one that gets trigger and reload calls; every copy loads its clip on its first
// frame and runs the remote call.
//
// States: Idle; Cooling (fireTimer > 0: Firing); Reloading (reloadTimer > 0); Inactive
// (another slot is current: no frame step, timers frozen). Timers count whole frames: a
// shot goes in the first frame in which the interval has run out, and the leftover is
// dropped, so the real spacing is the interval rounded up to frames.
#include <string>
#include <vector>

#include "weapons/Gun.h"

namespace gb {

class CacheObject;

class ProjectileGun : public Gun {
 public:
  // Configuration, after Gun's.
  float fireRate = 10.0f;               // shots per second
  int fireCount = 1;                    // projectiles per shot
  float fireDuration = 0.05f;           // seconds a shot's projectiles are spread over; 0: together
  float aimSpread = 1.0f;               // degrees, either way
  float fireAnimationDuration = 0.26f;  // seconds from a shot to the fire-stop event
  std::string fireSound;                // played for every projectile; empty: none
  std::string reloadSound;              // played when a reload starts; empty: none

  bool Firing() const override { return fireTimer > 0.0f; }
  bool Reloading() const override { return reloadTimer > 0.0f; }
  // Starts a timed reload unless one runs, the reserve is empty or the clip is full.
  void Reload() override;
  // Aborts a running reload; the clip keeps what it had.
  void CancelReload() override;

  // Remote call: every client flies its own copy of one projectile.
  void RPCFireProjectile(int bullet_id, float bullet_damage, Vec3 pos, Vec3 dir);

  void Awake() override;
  // Loads the clip from the reserve (after the owner filled the reserve at creation).
  void Start() override;
  // Back from another slot: an interrupted reload starts over.
  void OnEnable() override;
  void Update() override;

 private:
  void FireShot(const Vec3& dir);
  void LaunchProjectile(const Vec3& dir);
  void LaunchGrenade(const Vec3& pos, const Vec3& dir);
  void SendNow();
  void ShowMuzzleFlash();
  void ReturnStaleFlashes();

  // The shot being fired: its projectiles carry it, a burst's later ones too.
  HitSource shotSource_;
  float fireTimer = 0.0f;
  float fireInterval = 0.0f;
  float reloadTimer = 0.0f;
  float fireAnimTimer = 0.0f;
  // A flash still hanging at the muzzle when the gun was hidden stopped its own way back
  // to the pool; the first frame after the gun shows again returns it.
  std::vector<Ref<CacheObject>> staleFlashes_;
};

}  // namespace gb
