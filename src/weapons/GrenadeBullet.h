#pragma once
// GrenadeBullet: a networked object that the shooter's client creates and throws in a
// physics arc. It bounces off walls and floors and explodes on anything else it touches
// (props, characters, monsters) or when its fuse runs out. Only the shooter's client
// flies it: the copies elsewhere lose their body and colliders on their first frame and
// follow the position the room synchronises.
//
// The explosion is one remote call (calls::grenade::Explode) from the shooter's client: every client shows the
// blast; the shooter's client then hurts every living character (but the shooter) and
// monster within explodeRadius, the full damage each, credited to the shooter even if he
// died meanwhile, and destroys the grenade on all clients.
#include <string>

#include "platform/engine/Ref.h"
#include "weapons/Bullet.h"

namespace gb {

class Collider;
class NetworkView;
class Rigidbody;

class GrenadeBullet : public Bullet {
 public:
  static constexpr float MaxFlyDuration = 5.0f;  // the fuse, in seconds
  static constexpr int kExplosionEffectId = 2004;

  // Configuration.
  float startSpeed = 8.0f;  // along the aim
  float explodeRadius = 2.0f;
  float upSpeed = 2.0f;  // added upwards at the launch
  std::string fireSound = "GrenadeShot";
  std::string explodeSound = "GrenadeExplosion";

  // Shooter's client only, right after the creation.
  void Fire(int player_id, const Vec3& start_pos, const Vec3& dir, Collider* player_collider) override;

  // Remote call: the blast on every client, the damage on the shooter's.
  void RPCExplode(Vec3 explode_pos);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnCollisionEnter(const Collision& collision) override;

  bool Exploded() const { return exploded; }

 private:
  void Explode();
  void DealDamage();
  void RemovePhysics();

  float flyTimer = 0.0f;
  Rigidbody* rbody = nullptr;
  NetworkView* netView = nullptr;
  bool exploded = false;
  bool blastShown_ = false;
};

}  // namespace gb
