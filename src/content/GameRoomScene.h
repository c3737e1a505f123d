#pragma once
// The "GameRoom" scene's fixed objects: the match controller (a room-owned object with a
// fixed view id, so the current master writes its stream), the level generator, the
// player camera with its post-processing, the danger ring and the HUD. The level, the rooms and the local
// character are set up on top of these before the first frame.
#include <cstdint>

#include "rules/SceneNames.h"

namespace gb {

class GameRoomLogic;
class Scene;

class GameRoomScene {
 public:
  static constexpr const char* kName = SceneNames::kGameRoom;
  static constexpr std::uint32_t kControllerViewId = 1;
  static constexpr std::uint32_t kMonsterManagerViewId = 2;

  static GameRoomLogic* Build(Scene& scene);
};

}  // namespace gb
