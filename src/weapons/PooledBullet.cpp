#include "weapons/PooledBullet.h"

#include "characters/Actor.h"
#include "data/CacheManager.h"
#include "data/CacheObject.h"
#include "monsters/Mob.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"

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

// The shooter's client decides the hit; the target's Hit spreads it to every client.
// False when the contact does not count and the projectile flies on.
bool PooledBullet::HitTarget(GameObject& other) {
  const Vec3 at = transform().Position();
  const Vec3 forward = transform().Forward();
  if (Actor* actor = other.GetComponent<Actor>()) {
    if (actor->OwnerId() == playerID || actor->Died()) return false;
    const Transform& t = actor->transform();
    actor->Hit(damage, Actor::Normal, t.InverseTransformPoint(at), t.InverseTransformDirection(forward),
               LocalPlayerNumber(client()), source);
    return true;
  }
  if (Mob* mob = other.GetComponent<Mob>()) {
    if (mob->Died()) return false;
    const Transform& t = mob->transform();
    mob->Hit(damage, t.InverseTransformPoint(at), t.InverseTransformDirection(forward), LocalPlayerNumber(client()));
    return true;
  }
  return true;  // a networked object that is neither character nor monster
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
