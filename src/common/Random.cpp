/*
 * A small generator whose NextU32 advances a 64-bit state and feeds all the other draws. Below may
 * take more than one number per call, as may the point methods, so one extra call anywhere shifts
 * all later results.
 */
#include "common/Random.h"

namespace gb {

Random::Random(std::uint64_t seed, std::uint64_t stream) { Seed(seed, stream); }

void Random::Seed(std::uint64_t seed, std::uint64_t stream) {
  state_ = 0;
  // The increment must be odd for the state to run through its full period.
  inc_ = (stream << 1u) | 1u;
  NextU32();
  state_ += seed;
  NextU32();
}

std::uint32_t Random::NextU32() {
  const std::uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + inc_;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  // The mask turns a left shift by 32, which is undefined, into 0 when rot is 0.
  return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

std::uint32_t Random::Below(std::uint32_t bound) {
  if (bound == 0) return 0;
  // Lemire's multiply-and-reject: exact and the same everywhere.
  std::uint64_t m = static_cast<std::uint64_t>(NextU32()) * bound;
  auto low = static_cast<std::uint32_t>(m);
  if (low < bound) {
    // This is 2^32 mod bound: for a bound of 6 it is 4, so a low half of 0 to 3 is drawn again to
    // keep the results even.
    const std::uint32_t threshold = (0u - bound) % bound;
    while (low < threshold) {
      m = static_cast<std::uint64_t>(NextU32()) * bound;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<std::uint32_t>(m >> 32u);
}

float Random::Value() {
  // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come out.
  return static_cast<float>(NextU32() >> 8u) * (1.0f / 16777215.0f);
}

int Random::Range(int min, int max_exclusive) {
  if (max_exclusive <= min) return min;
  // Widened first, since max_exclusive - min can overflow an int.
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max_exclusive) - min);
  return static_cast<int>(static_cast<std::int64_t>(min) + Below(span));
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

Vec3 Random::InsideUnitSphere() {
  for (;;) {
    const Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec2 Random::InsideUnitCircle() {
  for (;;) {
    const Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

}  // namespace gb
