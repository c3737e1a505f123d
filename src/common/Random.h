#pragma once
// A seeded uniform generator that gives the same numbers on every machine and standard
// library: PCG32 (XSH RR) with our own range reduction. Never use std::*_distribution
// where clients or runs must agree.
#include <cstdint>

#include "common/MathTypes.h"

namespace gb {

class Random {
 public:
  explicit Random(std::uint64_t seed = 0x853c49e6748fea9bULL, std::uint64_t stream = 0xda3e39cb94b95bdbULL);

  void Seed(std::uint64_t seed, std::uint64_t stream = 0xda3e39cb94b95bdbULL);
  std::uint32_t NextU32();
  // Uniform in [0, bound), unbiased; 0 when bound is 0.
  std::uint32_t Below(std::uint32_t bound);

  // Float in [0, 1], both ends included.
  float Value();
  // Integer in [min, max_exclusive); min when the range is empty.
  int Range(int min, int max_exclusive);
  // Float in [min, max].
  float Range(float min, float max);
  // A point uniformly inside the unit ball (length <= 1).
  Vec3 InsideUnitSphere();
  // A point uniformly inside the unit disc.
  Vec2 InsideUnitCircle();

 private:
  std::uint64_t state_ = 0;
  std::uint64_t inc_ = 0;
};

}  // namespace gb
