#pragma once
// Gun: every weapon a character carries. A component on its own networked object, made by
// the owner's client (the character's GetGun) and hung under the character's weapon holder
// on every client. This base holds what all weapons share: the configuration, the clip and
// reserve, the trigger and the last aim, the binding to its holder (GunHolder) and five
// events through
// which the owner follows firing, reloading and ammunition. It fires nothing and never
// reloads; ProjectileGun and LaserGun override the operations below for that.
//
// Only the owner's client pulls triggers, aims and reloads, so ammunition and timers move
// there alone; the copies on other clients show what the owner's gun causes (projectiles
// by remote call, the beam by state stream).
//
// Life: created -> OnNetInstantiate binds it to the owner on each client (slot, weapon
// id, ammunition from the creation data) -> the weapon class loads its clip on its first
// frame -> in use while its slot is current (other slots' guns are inactive, their timers
// frozen) -> destroyed over the network when the owner drops it.
#include "common/Event.h"
#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/net/NetObserver.h"
#include "weapons/Bullet.h"

namespace gb {

class Component;
class GameObject;
class GunHolder;
class NetworkView;

class Gun : public Component, public NetInstantiateListener {
 public:
  // Descriptive: no logic reads it.
  enum class GunType { HandGun = 0, AssultRifle = 1, Shotgun = 2, Laser = 3, GrenadeLauncher = 4 };
  // The animation set the owner takes while this gun is current.
  enum class GunAnimType { HandGun = 0, Rifle = 1 };
  // The reserve a gun with infiniteAmmo reports.
  static constexpr int kInfiniteReserveShown = 999;

  // Configuration, in declaration order.
  int gunID = 0;
  GunType gunType = GunType::HandGun;
  GunAnimType gunAnimType = GunAnimType::HandGun;
  // Where shots and the beam start and the muzzle flash hangs; the gun's own object if unset.
  Ref<GameObject> muzzlePosition;
  int clipSize = 0;
  // Ceiling of clip plus reserve when ammunition is added.
  int ammoMax = 200;
  bool infiniteAmmo = false;
  // The projectile's pool id, or for grenades the resource-table id of the networked grenade.
  int bulletID = 0;
  float bulletDamage = 10.0f;
  Bullet::BulletType bulletType = Bullet::BulletType::Projectile;
  float reloadDuration = 1.0f;

  NetworkView* netView = nullptr;

  // The character carrying the gun; null before it is bound, and once the holder is gone.
  GunHolder* Owner() const { return ownerLife_ ? owner_ : nullptr; }
  // Binds the gun to its holder (null: unbound). OnNetInstantiate does it from the owner's
  // number; a fixture without a network binds by hand.
  void BindOwner(GunHolder* holder);

  Event<int, int> AmmoChangeDelegate;         // clip, reserve (999 for infinite guns)
  Event<float> ReloadStartDelegate;           // seconds of the reload animation
  Event<float, bool> ReloadProgressDelegate;  // fraction 0..1 (or a little above), finished
  Event<> FireStartDelegate;                  // a shot went out, or the beam came on
  Event<> FireStopDelegate;                   // the firing pose may end

  // Overridable operations, in the order the weapon classes take them up.
  virtual int ClipRemain() const { return clipRemain; }
  virtual int AmmoRemain() const { return ammoRemain; }
  virtual void SetAmmoRemain(int value) { ammoRemain = value; }
  virtual bool Firing() const { return false; }
  virtual bool Reloading() const { return false; }
  // Raises the ammunition event with the clip and the reserve (999 when infinite).
  virtual void AmmoCountChanged();
  // Adds ammunition up to ammoMax for clip plus reserve. True when anything was taken
  // (the pickup is consumed then), false when full and always for infinite guns, which
  // only top their reserve up to ammoMax.
  virtual bool FillAmmo(int ammo_count);
  // Puts back the clip and reserve a restarted client's profile kept for this gun. Before
  // the gun's first frame they take the place of the clip's first load.
  void RestoreAmmo(int clip, int reserve);
  virtual void TriggerDown();
  virtual void AimDirection(const Vec3& dir);
  virtual void TriggerUp();
  virtual void CancelFire();
  virtual void Reload() {}
  virtual void CancelReload() {}
  // Binds the gun to its owner's weapon slots from the creation data (slot, weapon id,
  // ammunition). An owner that is not on this client leaves the gun unbound and inert.
  void OnNetInstantiate(NetworkView& view) override;

  bool TriggerIsDown() const { return triggerDown; }
  // What a shot of this gun fired now tells its hits' receivers: this weapon and the
  // owner's place in its hit-point history.
  HitSource ShotSource() const;
  const Vec3& LastAimDirection() const { return aimDirection; }
  // The muzzle's object (the gun itself when no muzzle is configured).
  GameObject& Muzzle() const;

 protected:
  int clipRemain = 0;
  int ammoRemain = 0;
  // The aim stick's vector laid flat in world space; not normalised.
  Vec3 aimDirection{0.0f};
  bool triggerDown = false;
  // The clip and reserve were put back (RestoreAmmo): the first frame loads nothing.
  bool ammoRestored = false;
  // Sets the clip and reserve as they read (ClipRemain, AmmoRemain).
  virtual void SetAmmo(int clip, int reserve);

 private:
  GunHolder* owner_ = nullptr;
  Ref<Component> ownerLife_;
};

}  // namespace gb
