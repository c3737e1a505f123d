#pragma once
// The plan of a level, as plain data: which piece sits in which grid cell, and the
// corridors between rooms. LevelPlanner makes it from a seed; LevelBuilder turns it into
// objects. The same seed and configuration give the same plan on every machine.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/MathTypes.h"

namespace gb {

struct PlannedRoom {
  int id = 0;     // 1, 2, 3 ... in creation order
  int piece = 0;  // index into LevelConfig::pieces
  int gridX = 0;
  int gridZ = 0;
  Vec3 position{0.0f};                                        // centre of the floor's top
  std::array<bool, 4> connected{false, false, false, false};  // by Side: a corridor leaves here
};

struct PlannedCorridor {
  int roomA = 0;  // ids; A is west or south of B
  int roomB = 0;
  bool alongX = true;  // runs east-west
};

struct LevelLayout {
  std::uint32_t seed = 0;
  std::vector<PlannedRoom> rooms;
  std::vector<PlannedCorridor> corridors;
};

}  // namespace gb
