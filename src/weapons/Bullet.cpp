/*
 * Picks the player number for this client's shots and keeps a bullet from colliding with its
 * shooter.
 */
#include "weapons/Bullet.h"

#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetClient.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace gb {

int Bullet::LocalPlayerNumber(Client& client) {
  const NetClient* net = client.Find<NetClient>();
  return net != nullptr && net->InRoom() ? net->LocalNumber() : 0;
}

void Bullet::IgnoreShooter(Collider* player_collider) {
  // The first collider on the bullet or its children.
  Collider* own = gameObject().GetComponentInChildren<Collider>(true);
  if (own == nullptr) return;
  PhysicsWorld& world = PhysicsWorld::Of(scene());
  // The old pair is restored before the new one is ignored; the other way round, a shooter firing
  // the same bullet twice would be hit by it.
  if (Collider* last = lastCollider.get()) world.IgnoreCollision(*own, *last, false);
  lastCollider = Ref<Collider>(player_collider);
  if (player_collider != nullptr) world.IgnoreCollision(*own, *player_collider, true);
}

}  // namespace gb
