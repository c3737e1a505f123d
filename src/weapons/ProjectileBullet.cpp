/*
 * Advances the projectile along its current forward axis, ignoring elapsed flight time.
 */
#include "weapons/ProjectileBullet.h"

#include "platform/engine/Transform.h"

namespace gb {

void ProjectileBullet::Fly(float /*flown*/, float dt) {
  transform().Translate(transform().Forward() * (flySpeed * dt));
}

}  // namespace gb
