#pragma once
// BotAggression: how much a bot wants a fight at this moment of its match, 0 (keeps away
// from everyone) to 1 (hunts whoever it sees). It follows the genre's rhythm: nothing but
// loot for the first seconds after the drop, then a ramp to the personality's own level;
// a gun better than the starting one ends the looting sooner; as the safe area shrinks
// the bots are pushed into each other, and a hider most of all, since its rooms run out.
// The shape of the curve is each personality's (BotTraits: lootSeconds, aggression,
// zoneAggression).
#include "bots/BotTraits.h"
#include "bots/BotView.h"

namespace gb {

class BotAggression {
 public:
  // Seconds the ramp takes from the end of the looting to the personality's level.
  static constexpr float kRampSeconds = 15.0f;
  // Looting ends this much sooner with a loaded gun better than the starting one.
  static constexpr float kArmedSooner = 3.0f;

  static float Of(const BotTraits& traits, const BotView& view);
  // Still in the loot phase: it looks for weapons, ammunition and first aid first.
  static bool Looting(const BotTraits& traits, const BotView& view);
  // It holds a loaded gun other than the starting one.
  static bool Armed(const BotView& view);
};

}  // namespace gb
