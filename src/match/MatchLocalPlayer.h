#pragma once
// MatchLocalPlayer: this client's own character in the match: whether it makes one, the
// level's player spawn points it is placed at, and the character once it is made.
#include <vector>

#include "common/MathTypes.h"
#include "platform/engine/Ref.h"

namespace gb {

class Actor;

struct MatchLocalPlayer {
  // Off: this client makes no character of its own (a player that never gets into the level).
  bool spawn = true;
  std::vector<Vec3> spawnPoints;
  // The local character (the control layer's player once it is made).
  Ref<Actor> actor;
};

}  // namespace gb
