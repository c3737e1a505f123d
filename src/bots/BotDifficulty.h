#pragma once
// BotDifficulty: what Easy, Normal and Hard mean for the bots. Each is a short cycle of
// skill levels over the seats (so a room holds a spread, as people do) and a factor on the
// reaction time and the dodge skill of those levels. Normal is tuned so a newcomer (a
// player at level 2) is not killed in the first 20 s of most matches and wins about its
// fair share.
#include "bots/BotTraits.h"
#include "common/Difficulty.h"

namespace gb {

class BotDifficulty {
 public:
  // The skill level of the `seat`th bot (0-based) at this difficulty.
  static int Level(Difficulty difficulty, int seat);
  // The traits of that bot: the level's preset with the difficulty's reaction and dodging.
  static BotTraits Traits(BotTraits::Personality personality, Difficulty difficulty, int seat);
};

}  // namespace gb
