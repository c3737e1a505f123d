/*
 * Turns match time, gear and gas into a bot's wish to fight. Of and Looting share LootEnd, so the
 * ramp starts just when Looting turns false.
 */
#include "bots/BotAggression.h"

#include <algorithm>

#include "bots/BotGas.h"

namespace gb {
namespace {

float LootEnd(const BotTraits& traits, const BotView& view) {
  return traits.lootSeconds - (BotAggression::Armed(view) ? BotAggression::kArmedSooner : 0.0f);
}

}  // namespace

bool BotAggression::Armed(const BotView& view) {
  for (std::size_t i = 1; i < view.slotGuns.size(); ++i) {
    if (view.slotGuns[i] != 0 && view.slotAmmo[i] > 0) return true;
  }
  return false;
}

bool BotAggression::Looting(const BotTraits& traits, const BotView& view) {
  return view.matchTime < LootEnd(traits, view);
}

float BotAggression::Of(const BotTraits& traits, const BotView& view) {
  // With lootSeconds 10 and a loaded gun, looting ends at 7, so 14.5 gives 0.5.
  const float ramp = std::clamp((view.matchTime - LootEnd(traits, view)) / kRampSeconds, 0.0f, 1.0f);
  // Gear gives confidence: a real gun, and kits to heal with.
  const float gear = (Armed(view) ? 0.1f : 0.0f) + (view.firstAid >= 2 ? 0.05f : 0.0f);
  // Added outside the ramp, so closing gas counts even while looting.
  const float closing = traits.zoneAggression * (1.0f - BotGas::OpenShare(view));
  return std::clamp(ramp * (traits.aggression + gear) + closing, 0.0f, 1.0f);
}

}  // namespace gb
