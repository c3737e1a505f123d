/*
 * Takes a grenade from throw to blast. On the thrower's client Fire lights the fuse, and the fuse
 * or a collision leads to Explode, which sends a single call. RPCExplode answers it on every
 * client and, on the thrower's, also deals the damage and removes the object. Both Start and
 * Explode tell the thrower's copy by playerID, so Fire has to run before Start, or the grenade
 * loses its physics.
 */
#include "weapons/GrenadeBullet.h"

#include <fmt/format.h>

#include <cmath>

#include "common/Log.h"
#include "data/CacheManager.h"
#include "platform/audio/IAudio.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "rules/Damage.h"
#include "rules/DamageTarget.h"
#include "rules/GameLayers.h"
#include "rules/HitAuthority.h"
#include "rules/RemoteCalls.h"

namespace gb {

void GrenadeBullet::Awake() {
  rbody = gameObject().GetComponent<Rigidbody>();
  netView = gameObject().GetComponent<NetworkView>();
  if (netView != nullptr) netView->Register<calls::grenade::Explode>(this, &GrenadeBullet::RPCExplode);
}

void GrenadeBullet::Fire(int player_id, const Vec3& start_pos, const Vec3& dir, Collider* player_collider) {
  flyTimer = MaxFlyDuration;
  transform().SetPosition(start_pos);
  transform().LookAt(start_pos + dir);
  playerID = player_id;
  // LookAt keeps only the heading of dir, so its length does not change the speed: by default a
  // level throw leaves at 8 forward and 2 up.
  if (rbody != nullptr) rbody->SetVelocity(transform().Forward() * startSpeed + Vec3(0.0f, upSpeed, 0.0f));
  IgnoreShooter(player_collider);
}

void GrenadeBullet::Start() {
  // Played here rather than in Fire, so that the copies that never ran Fire sound the shot too.
  if (!fireSound.empty()) IAudio::Of(client()).Play(fireSound, transform().Position());
  // Fire ran only on the shooter's client; elsewhere the copy follows the synchronised
  // position and must not bounce or collide by itself.
  if (playerID != LocalPlayerNumber(client())) RemovePhysics();
}

void GrenadeBullet::RemovePhysics() {
  if (rbody != nullptr) {
    rbody->SetEnabled(false);
    scene().Destroy(rbody);
    rbody = nullptr;
  }
  for (Collider* collider : gameObject().GetComponentsInChildren<Collider>(true)) {
    collider->SetEnabled(false);
    scene().Destroy(collider);
  }
}

void GrenadeBullet::Update() {
  // A copy that was never fired still has 0 here, so its fuse never burns down; a spent fuse stops
  // here as well.
  if (flyTimer <= 0.0f) return;
  flyTimer -= client().time().DeltaTime();
  if (flyTimer <= 0.0f) Explode();
}

void GrenadeBullet::OnCollisionEnter(const Collision& collision) {
  GameObject* other = collision.gameObject;
  if (other == nullptr) return;
  // An object with a NetworkView sets the grenade off even on the wall or default layer.
  const bool networked = other->GetComponent<NetworkView>() != nullptr;
  // Walls and floors (the default layer) throw it back; anything else sets it off.
  if (!networked && (other->Layer() == layers::kWall || other->Layer() == layers::kDefault)) return;
  Explode();
}

void GrenadeBullet::Explode() {
  if (playerID != LocalPlayerNumber(client()) || exploded) return;
  // Set before the call goes out, because the fuse and several collisions can each arrive here.
  exploded = true;
  const Vec3 at = transform().Position();
  if (netView != nullptr) {
    netView->Send<calls::grenade::Explode>(RpcTarget::All, at);
  } else {
    RPCExplode(at);
  }
}

void GrenadeBullet::RPCExplode(Vec3 explode_pos) {
  if (netView != nullptr && !netView->CallFromOwner()) {
    HitAuthority::Of(client()).Refuse(fmt::format("Grenade of player {0}: explosion from player {1} refused",
                                                  netView->OwnerNumber(),
                                                  client().Get<NetClient>().CurrentRpcSender()));
    return;
  }
  // Checked before blastShown_ is set, so a refused call does not use up the one blast.
  if (!std::isfinite(explode_pos.x) || !std::isfinite(explode_pos.y) || !std::isfinite(explode_pos.z)) {
    log::Warning("Grenade of player {0}: explosion at a place that is not a number refused", playerID);
    return;
  }
  if (blastShown_) return;  // one grenade, one blast
  blastShown_ = true;
  if (GameObject* blast = CacheManager::PopCacheObject(scene(), kExplosionEffectId)) {
    blast->transform().SetPosition(explode_pos);
  }
  if (!explodeSound.empty()) IAudio::Of(client()).Play(explodeSound, transform().Position());
  if (playerID != LocalPlayerNumber(client())) return;
  // Damage comes before the removal because it reads the grenade's position, radius and source.
  DealDamage();
  client().Get<NetClient>().Destroy(&gameObject());
}

void GrenadeBullet::DealDamage() {
  const LayerBits targets = LayerMask::Bit(layers::kPlayer) | LayerMask::Bit(layers::kMonster);
  for (Collider* collider : PhysicsWorld::Of(scene()).OverlapSphere(transform().Position(), explodeRadius, targets)) {
    DamageRequest hit;
    hit.target = collider->gameObject().GetComponent<DamageTarget>();
    hit.inflictor = this;
    hit.attacker = playerID;
    hit.amount = damage;
    hit.cause = DamageCause::Weapon;
    // Filled in at the launch, so the hit names the thrower's state at the throw, not at the blast
    // up to five seconds later.
    hit.source = source;
    Damage::Inflict(client(), hit);
  }
}

}  // namespace gb
