#include "weapons/PooledBullet.h"

#include "data/CacheManager.h"
#include "data/CacheObject.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "rules/Damage.h"
#include "rules/DamageTarget.h"
#include "rules/GameLayers.h"

namespace gb {

void PooledBullet::Awake() { co = gameObject().GetComponent<CacheObject>(); }

void PooledBullet::Fire(int player_id, const Vec3& start_pos, const Vec3& dir, Collider* player_collider) {
  flyTimer = maxFlyDuration;
  totalFlyTime = 0.0f;
  transform().SetPosition(start_pos);
  transform().LookAt(start_pos + dir);
  playerID = player_id;
  IgnoreShooter(player_collider);
}

void PooledBullet::Update() {
  const float dt = client().time().DeltaTime();
  flyTimer -= dt;
  if (flyTimer <= 0.0f) {
    ReturnToPool();
    return;
  }
  const float flown = totalFlyTime;
  totalFlyTime += dt;
  Fly(flown, dt);
}

void PooledBullet::OnTriggerEnter(Collider& other) {
  if (!gameObject().ActiveInHierarchy()) return;  // already back in the pool this step
  GameObject& target = other.gameObject();
  // Shots pass each other (a monster's shot may fly on a layer that meets ours).
  if (target.GetComponent<Bullet>() != nullptr) return;
  const bool networked = target.GetComponent<NetworkView>() != nullptr;
  if (networked && playerID == LocalPlayerNumber(client())) {
    if (!HitTarget(target)) return;  // the shooter himself, or a body: it flies on
    ReturnToPool();
    return;
  }
  ReturnToPool();
  if (!networked) {
    const int layer = target.Layer();
    if (layer == layers::kWall || layer == layers::kProp || layer == layers::kDefault) ShowImpact();
  }
}

// The shooter's client decides the hit; the damage entry spreads it to every client.
// False when the contact does not count and the projectile flies on.
bool PooledBullet::HitTarget(GameObject& other) {
  DamageTarget* target = other.GetComponent<DamageTarget>();
  if (target == nullptr) return true;  // a networked object that is neither character nor monster
  DamageRequest hit;
  hit.target = target;
  hit.inflictor = this;
  // This client's own number: only the shooter's client decides the hits of a flight.
  hit.attacker = playerID;
  hit.amount = damage;
  hit.cause = DamageCause::Weapon;
  hit.place = HitPlace{transform().Position(), transform().Forward()};
  hit.source = source;
  const Damage::Outcome outcome = Damage::Inflict(client(), hit);
  return outcome != Damage::Outcome::Dead && outcome != Damage::Outcome::OwnShot;
}

void PooledBullet::ShowImpact() {
  GameObject* impact = CacheManager::PopCacheObject(scene(), kImpactEffectId);
  if (impact == nullptr) return;
  const Vec3 at = transform().Position();
  impact->transform().SetPosition(at);
  impact->transform().LookAt(at - transform().Forward());
}

void PooledBullet::ReturnToPool() {
  if (co != nullptr) {
    co->PushToCache();
  } else {
    scene().Destroy(&gameObject());
  }
}

}  // namespace gb
