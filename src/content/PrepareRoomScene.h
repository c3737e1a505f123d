#pragma once
// The "PrepareRoom" scene: a walled yard where the room's players wait for the match, the
// HUD (its banner shows the countdown), the player camera on a follow rig, and the
// controller PrepareLogic on a room-owned object with a fixed view id.
#include <cstdint>

namespace gb {

class PrepareLogic;
class Scene;

class PrepareRoomScene {
 public:
  static constexpr std::uint32_t kControllerViewId = 1;
  static constexpr float kYardSize = 24.0f;

  static PrepareLogic* Build(Scene& scene);
};

}  // namespace gb
