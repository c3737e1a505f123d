/*
 * Counts the wait down: from 0.01, a 0.02 tick returns true, later ones false.
 */
#include "match/MatchClock.h"

namespace gb {

bool MatchClock::Tick(float dt) {
  if (waitTimer <= 0.0f) return false;
  waitTimer -= dt;
  return waitTimer <= 0.0f;
}

}  // namespace gb
