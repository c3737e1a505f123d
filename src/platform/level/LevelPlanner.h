#pragma once
// Grows a dungeon plan from a seed: a first room at the grid's centre, then rooms added
// next to random existing rooms through matching doors (a tree, so every room is
// reachable), until the room count drawn from [minRooms, maxRooms] is reached and the
// rooms hold at least minPlayerSpawnPoints player spawn points; then a few corridors
// that close loops. Only gb::Random and integer arithmetic decide, so every machine
// gets the same plan.
#include <cstdint>

#include "platform/level/LevelConfig.h"
#include "platform/level/LevelLayout.h"

namespace gb {

class LevelPlanner {
 public:
  static LevelLayout Plan(const LevelConfig& config, std::uint32_t seed);
};

}  // namespace gb
