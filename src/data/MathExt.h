#pragma once
// Small numeric tests shared by the game code.
#include "common/MathTypes.h"

namespace gb {

struct MathExt {
  MathExt() = delete;

  // -epsilon < target < epsilon, both strict.
  static bool AlmostZero(float target, float epsilon) { return -epsilon < target && target < epsilon; }
  // The squared length of `target` is below `sqr_magnitude_precision` (strict).
  static bool AlmostZero(const Vec3& target, float sqr_magnitude_precision) {
    return glm::dot(target, target) < sqr_magnitude_precision;
  }
};

}  // namespace gb
