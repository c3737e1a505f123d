#pragma once
// PooledBullet: what the two pooled projectile kinds share (ProjectileBullet flies
// straight, CircleBullet in loops): the launch, the lifetime, the contact rules and the
// way back to the pool. Copies are local objects taken from the pool on every client by
// the gun's remote call; each client flies its own.
//
// Contact, on the shooter's client: a living character other than the shooter, or a living
// monster, is hit through the damage entry (Damage::Inflict); any other networked object ends the
// flight silently, anything else (scenery) ends it with the impact effect on scenery
// layers. On every other client the first contact of any kind ends the flight, with the
// impact effect on scenery only. The shooter's own collider is ignored for the flight.
//
// Life: in the pool (inactive) -> Fire -> flying -> back in the pool on timeout or
// contact. The pooled object serves many flights; the shooter of the previous flight is
// met again from the next launch on.
#include "platform/engine/Ref.h"
#include "weapons/Bullet.h"

namespace gb {

class CacheObject;
class Collider;

class PooledBullet : public Bullet {
 public:
  // Configuration.
  float flySpeed = 10.0f;       // units per second, forward
  float maxFlyDuration = 5.0f;  // seconds before it goes back to the pool

  void Fire(int player_id, const Vec3& start_pos, const Vec3& dir, Collider* player_collider) override;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;

  // The effect shown where a projectile meets scenery.
  static constexpr int kImpactEffectId = 2003;

 protected:
  // Moves the projectile by one frame of flight; `flown` is the flight time before it.
  virtual void Fly(float flown, float dt) = 0;
  // Back to the pool (or gone, for a copy that did not come from one).
  void ReturnToPool();

  float flyTimer = 0.0f;
  float totalFlyTime = 0.0f;

 private:
  void ShowImpact();
  bool HitTarget(GameObject& other);

  CacheObject* co = nullptr;
};

}  // namespace gb
