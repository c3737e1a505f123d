/*
 * Converts a slice of flight time into one movement step.
 */
#include "weapons/CircleBullet.h"

#include <cmath>

#include "platform/engine/Transform.h"

namespace gb {

void CircleBullet::Fly(float flown, float dt) {
  constexpr float kPi = 3.1415927f;
  const float m = circleMultiplier;
  const float t0 = flown;
  const float t1 = flown + dt;
  // Adding pi negates the sine: with radius 2 and m = 1, flying from 0 to pi/2 seconds moves x by
  // -2.
  const float x = radius * (std::sin(m * t1 + kPi) - std::sin(m * t0 + kPi));
  const float z = radius * ((std::cos(m * t1 + kPi) + 1.0f) - (std::cos(m * t0 + kPi) + 1.0f)) + flySpeed * dt;
  transform().Translate(transform().Rotation() * Vec3(x, 0.0f, z));
}

}  // namespace gb
