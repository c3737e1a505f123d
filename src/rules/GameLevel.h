#pragma once
// How the game generates its dungeon on the platform's level generator: where the room
// pieces are configured, which of the game's layers the pieces go on (walls and props
// block shots and sight, room volumes only see who is in a room), and what the
// navigation mesh reads of them. Every place that generates the game's level (the game
// room, `gasbound level`, the level viewer, tests and benchmarks) sets up through here,
// so they all build the same level.
namespace gb {

class LevelGenerator;
class NavMeshSurface;

class GameLevel {
 public:
  static constexpr const char* kPiecesResource = "Rooms/Pieces";

  static void SetUp(LevelGenerator& generator);
  static void SetUp(NavMeshSurface& surface);
};

}  // namespace gb
