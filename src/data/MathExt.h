#pragma once
// Small numeric tests shared by the game code.
#include "common/MathTypes.h"

namespace gb::MathExt {

// -epsilon < target < epsilon, both strict.
inline bool AlmostZero(float target, float epsilon) { return -epsilon < target && target < epsilon; }
// The squared length of `target` is below `sqrMagnitudePrecision` (strict).
inline bool AlmostZero(const Vec3& target, float sqrMagnitudePrecision) {
  return glm::dot(target, target) < sqrMagnitudePrecision;
}

}  // namespace gb::MathExt
