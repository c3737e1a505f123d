#pragma once
// The level generator's configuration: the level settings and the room pieces, read from
// TOML under assets/: an index resource names the pieces, and each piece is a file beside
// it ("<index's folder>/<name>"). The game names its index (LevelGenerator::configResource).
// Positions in a piece are local to the room's centre on its floor (y = 0 is the floor's
// top); x runs east, z north.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/MathTypes.h"

namespace gb {

class Resources;

enum class Side { North = 0, East = 1, South = 2, West = 3 };

// A box placed in a room: a prop, a warning object or a gas effect.
struct PieceBox {
  Vec3 position{0.0f};  // centre of the bottom face
  Vec3 size{1.0f};
};

struct RoomPiece {
  std::string name;
  float width = 16.0f;                                // along x
  float depth = 16.0f;                                // along z
  std::array<bool, 4> doors{true, true, true, true};  // by Side: may take a corridor
  int weight = 1;                                     // how often it is picked, relative to the others
  std::vector<PieceBox> props;
  std::vector<PieceBox> dangers;        // warning objects
  std::vector<PieceBox> dangerEffects;  // gas effects
  std::vector<Vec3> playerSpawnPoints;
  std::vector<Vec3> monsterSpawnPoints;
  std::vector<Vec3> itemSpawnPoints;
};

// Colours (RGBA, 0..1) of each kind of level geometry, for whoever draws the level.
struct LevelPalette {
  Vec4 floor{0.36f, 0.34f, 0.31f, 1.0f};
  Vec4 corridor{0.30f, 0.29f, 0.27f, 1.0f};
  Vec4 wall{0.55f, 0.52f, 0.48f, 1.0f};
  Vec4 prop{0.52f, 0.38f, 0.22f, 1.0f};
  Vec4 danger{0.95f, 0.55f, 0.05f, 1.0f};
  Vec4 gas{0.35f, 0.85f, 0.25f, 0.35f};
};

struct LevelConfig {
  int minRooms = 18;
  int maxRooms = 22;
  int minPlayerSpawnPoints = 20;
  int gridRadius = 3;      // rooms sit on grid cells -gridRadius..gridRadius
  float cellSize = 28.0f;  // distance between neighbouring room centres
  int extraCorridors = 3;  // corridors that close loops, besides the tree
  float wallHeight = 3.0f;
  float wallThickness = 1.0f;
  float floorThickness = 1.0f;
  float doorWidth = 4.0f;  // also the corridor's inner width
  LevelPalette palette;
  std::vector<RoomPiece> pieces;

  // Reads the index resource `index` and every piece it names. On failure the result is
  // empty and the message names the file and the entry.
  static std::optional<LevelConfig> Load(const Resources& resources, std::string* error, const std::string& index);
  // The same from texts: the index and a function from piece name to its text (a piece's
  // errors name it as a file in the index's folder).
  static std::optional<LevelConfig> Parse(
      const std::string& index_text, const std::string& index_name,
      const std::function<std::optional<std::string>(const std::string&)>& piece_text, std::string* error);
};

}  // namespace gb
