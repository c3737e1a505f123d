#pragma once
// BotPathing: how the brain finds its way to a point. The scene's navigation mesh answers
// in a match (BotNavigator); without one a bot walks straight, which is also what the
// brain's tests use.
#include "common/MathTypes.h"

namespace gb {

class BotPathing {
 public:
  virtual ~BotPathing() = default;
  // The next point to walk towards on the way from `from` to `to`.
  virtual Vec3 NextCorner(const Vec3& from, const Vec3& to) { return to; }
};

}  // namespace gb
