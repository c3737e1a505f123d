#pragma once
// ProjectileBullet: a pooled projectile that flies straight along its forward axis at
// flySpeed until it meets something or its lifetime runs out (see PooledBullet).
#include "weapons/PooledBullet.h"

namespace gb {

class ProjectileBullet : public PooledBullet {
 protected:
  void Fly(float flown, float dt) override;
};

}  // namespace gb
