/*
 * Flies one pooled shot from launch to its end. A single countdown serves as both flight time and
 * in-flight flag: Fire arms it, Update runs it down while moving the shot, and Release zeroes it
 * when time runs out or a contact ends the flight. Contacts go through Damage only on the client
 * that owns the touched object; elsewhere the shot just ends.
 */
#include "monsters/MonsterProjectileBullet.h"

#include "data/CacheManager.h"
#include "data/CacheObject.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Collider.h"
#include "rules/Damage.h"
#include "rules/DamageTarget.h"
#include "rules/GameLayers.h"

namespace gb {

void MonsterProjectileBullet::Awake() {
  // Looked up before the first frame: a shot may touch something in the physics step
  // that comes before its first update.
  co_ = gameObject().GetComponent<CacheObject>();
}

void MonsterProjectileBullet::Fire(int monster_id, const Vec3& start_pos, const Vec3& dir) {
  flyTimer_ = MaxFlyDuration;
  transform().SetPosition(start_pos);
  // Only the direction of dir matters, since Update moves along the forward axis at flySpeed.
  transform().LookAt(start_pos + dir, Vec3(0.0f, 1.0f, 0.0f));
  playerID = monster_id;
}

void MonsterProjectileBullet::Update() {
  flyTimer_ -= client().time().DeltaTime();
  // With the default speed of 10 and 5 seconds of flight, a shot covers about 50 units.
  if (flyTimer_ <= 0.0f) {
    Release();
    return;
  }
  transform().Translate(transform().Forward() * (flySpeed * client().time().DeltaTime()));
}

bool MonsterProjectileBullet::OwnedHere(const NetworkView& view) const {
  const NetClient* net = view.net();
  if (!view.IsNetworked() || net == nullptr || !net->InRoom()) return true;
  return view.OwnerNumber() == net->LocalNumber();
}

void MonsterProjectileBullet::OnTriggerEnter(Collider& other) {
  // Further contacts after Release are dropped here, so one launch cannot hurt twice.
  if (!InFlight()) return;
  GameObject& object = other.gameObject();
  if (other.isTrigger || LayerMask::Contains(passLayers, object.Layer())) return;
  auto* view = object.GetComponentInParent<NetworkView>();
  if (view != nullptr && OwnedHere(*view)) {
    // A monster's shot hurts characters only.
    DamageTarget* target = view->gameObject().GetComponent<DamageTarget>();
    if (target != nullptr && target->TargetKind() == DamageTarget::Kind::Character) {
      DamageRequest hit;
      hit.target = target;
      hit.inflictor = this;
      hit.attacker = playerID;  // the monster's id
      hit.amount = damage;
      hit.cause = DamageCause::Monster;
      hit.place = HitPlace{transform().Position(), transform().Forward()};
      // Returning before Release keeps the timer running; any other outcome ends the shot below.
      if (Damage::Inflict(client(), hit) == Damage::Outcome::Dead) return;  // a body lets the shot fly on
    }
    Release();
    return;
  }
  Release();
  const int layer = object.Layer();
  if (layer == layers::kWall || layer == layers::kProp || layer == layers::kDefault) ShowImpact();
}

void MonsterProjectileBullet::ShowImpact() {
  GameObject* effect = CacheManager::PopCacheObject(scene(), kImpactEffectId);
  if (effect == nullptr) return;  // the pool has said why
  const Vec3 at = transform().Position();
  effect->transform().SetPosition(at);
  effect->transform().LookAt(at - transform().Forward(), Vec3(0.0f, 1.0f, 0.0f));
}

void MonsterProjectileBullet::Release() {
  // Zeroed before pooling, so InFlight is false until the next Fire.
  flyTimer_ = 0.0f;
  if (co_ != nullptr) {
    co_->PushToCache();
  } else {
    gameObject().SetActive(false);
  }
}

}  // namespace gb
