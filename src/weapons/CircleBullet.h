#pragma once
// CircleBullet: a pooled projectile that loops while it drifts forward. At flight time t
// its offset from the launch point, in the launch orientation, is
//   (-R sin(m t), 0, R (1 - cos(m t)) + flySpeed t),   R = radius, m = circleMultiplier:
// it starts straight ahead, curls to its left through a circle of radius R and drifts on;
// each loop takes 2 pi / m seconds. Each frame moves by the difference of that path
// between the frame's start and end, so the path does not depend on the frame rate.
#include "weapons/PooledBullet.h"

namespace gb {

class CircleBullet : public PooledBullet {
 public:
  float radius = 2.0f;
  float circleMultiplier = 1.0f;  // radians per second

 protected:
  void Fly(float flown, float dt) override;
};

}  // namespace gb
