#pragma once
// GunHolder: what a gun needs of the character that carries it, so the weapons know no
// character class. The character implements it; a gun finds its holder by the owner's
// player number through the scene's CharacterDirectory (Find<GunHolder>).
#include "common/MathTypes.h"

namespace gb {

class Collider;
class Component;
class Gun;

class GunHolder {
 public:
  virtual ~GunHolder() = default;

  // The holder's component: its life token keeps the gun's weak reference to it.
  virtual Component& HolderComponent() = 0;
  // The way the holder faces (the laser's beam follows it, not the aim stick).
  virtual Vec3 HolderForward() const = 0;
  // The holder's own body, which its projectiles ignore for their flight (null: none).
  virtual Collider* BodyCollider() const = 0;
  virtual bool Died() const = 0;
  // The holder's place in its hit-point history, which its shots carry (HitSource).
  virtual int VitalsSeen() const = 0;
  // Seats a gun object just created on this client in weapon slot `slot`.
  virtual void SeatGun(int slot, int gun_id, int ammo_count, Gun& gun) = 0;

 protected:
  GunHolder() = default;
  GunHolder(const GunHolder&) = default;
  GunHolder& operator=(const GunHolder&) = default;
};

}  // namespace gb
