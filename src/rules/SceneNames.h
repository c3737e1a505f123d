#pragma once
// The names of the game's scenes. A room loads its scenes by name (the room's scene is the
// master's, and a joining client loads it by that name), so every client and every layer
// that starts a scene uses these; the scene builders register themselves under them.
namespace gb {

struct SceneNames {
  static constexpr const char* kMain = "Main";
  static constexpr const char* kPrepareRoom = "PrepareRoom";
  static constexpr const char* kGameRoom = "GameRoom";
};

}  // namespace gb
