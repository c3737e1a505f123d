#pragma once
// Bullet: the base of everything a weapon launches. It carries the damage, the kind and
// the player number of the shooter, and the launch contract Fire that every kind honours.
//
// Who deals damage: only the client whose own player number equals playerID (the
// shooter's client) applies a bullet's damage; on every other client the bullet is a
// display copy that vanishes or explodes without harming anyone.
#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "rules/HitSource.h"

namespace gb {

class Client;
class Collider;

class Bullet : public Component {
 public:
  enum class BulletType { Projectile = 0, Grenade = 1, Laser = 2 };

  // A plain description of a bullet; nothing in the game consumes it.
  struct BulletInfo {
    BulletInfo(int id_value, BulletType type_value, float damage_value)
        : id(id_value), type(type_value), damage(damage_value) {}
    int id;
    BulletType type;
    float damage;
  };

  // Overwritten by the launching gun before every launch.
  float damage = 10.0f;
  BulletType type = BulletType::Projectile;
  // The shooter's player number (a monster's projectile keeps the monster's id here).
  int playerID = 0;
  // On the shooter's client, set by the launching gun: the weapon and when it fired, which
  // every hit of this bullet carries.
  HitSource source;

  // Launches the bullet from start_pos along dir (any length) for player_id.
  // player_collider is the shooter's own character collider: projectile kinds ignore it
  // for the flight, so nobody is hit by his own shots. The caller sets damage first.
  virtual void Fire(int player_id, const Vec3& start_pos, const Vec3& dir, Collider* player_collider) {}

  // The number that this client's own shots carry: its player number in a room, 0 (the
  // owner of every object) outside one.
  static int LocalPlayerNumber(Client& client);

 protected:
  // The launch's collider rule of every projectile kind: the shooter of the previous
  // flight (this object may be reused) is met again, the new shooter is ignored.
  void IgnoreShooter(Collider* player_collider);

 private:
  Ref<Collider> lastCollider;
};

}  // namespace gb
