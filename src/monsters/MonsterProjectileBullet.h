#pragma once
// MonsterProjectileBullet: a monster's shot. Every client flies its own pooled copy of
// every shot; the copy on the client that owns the character it touches does the damage,
// so a character is hurt once, by its own client. Shots pass through monsters (the one
// that fired and the others) and through trigger volumes (rooms, pickups, other shots);
// anything else solid that its layer meets ends them. On scenery (walls, props, the default layer) one impact
// effect shows, facing back along the flight; a character shows none here, its own hit
// effect comes with the hit.
#include "common/MathTypes.h"
#include "rules/GameLayers.h"
#include "weapons/Bullet.h"

namespace gb {

class CacheObject;
class NetworkView;

// Of Bullet's fields it uses damage (set by the monster before each launch) and playerID
// (the firing monster's monsterID, the attacker its hits carry).
class MonsterProjectileBullet : public Bullet {
 public:
  // Resource id of the impact effect on scenery.
  static constexpr int kImpactEffectId = 2003;
  static constexpr float MaxFlyDuration = 5.0f;

  // World units a second.
  float flySpeed = 10.0f;
  // Layers the shot flies through.
  LayerBits passLayers = LayerMask::Bit(layers::kMonster);

  // Launches the shot from `start_pos` along `dir` (need not be normalised). Its own
  // launch: a monster has no character collider to leave out, its shots pass all monsters.
  void Fire(int monster_id, const Vec3& start_pos, const Vec3& dir);
  using Bullet::Fire;
  bool InFlight() const { return flyTimer_ > 0.0f; }

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  // Back to the pool (or switched off, for a copy that did not come from one).
  void Release();
  void ShowImpact();
  // The object belongs to this client (always, outside a room).
  bool OwnedHere(const NetworkView& view) const;

  float flyTimer_ = 0.0f;
  CacheObject* co_ = nullptr;
};

}  // namespace gb
