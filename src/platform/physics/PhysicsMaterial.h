#pragma once
// Surface values of a collider. Where two colliders touch, the values of both are
// averaged (so a bouncy ball on a dead floor bounces at half its bounciness).
namespace gb {

struct PhysicsMaterial {
  float bounciness = 0.0f;  // 0 = no bounce, 1 = keeps all speed
  float friction = 0.6f;
};

}  // namespace gb
