#pragma once
// The game room's two map views: the minimap (a camera that follows the local character
// and draws into the HUD's minimap panel) and the big map (an orthographic camera over the
// whole level, drawn into a picture that its own canvas shows over the HUD while the
// minimap toggle is on). Both look
// straight down and also show the map-only layer, where the local character's marker is.
namespace gb {

class GameMiniMap;
class GameObject;
class GameUI;
class LevelGenerator;
class Scene;

class MapViewsBuilder {
 public:
  // Half the height the minimap shows around the character, in units.
  static constexpr float kMiniMapSize = 24.0f;
  // A drawing layer only the map cameras show (no collider is ever on it): the local
  // character's marker.
  static constexpr int kMapOnlyLayer = 8;
  // The big map's picture, and its canvas: over the HUD (0), under the settings (100).
  static constexpr int kBigMapWidth = 1280;
  static constexpr int kBigMapHeight = 720;
  static constexpr int kBigMapSortOrder = 50;
  struct Views {
    GameMiniMap* miniMap = nullptr;
    GameObject* bigMap = nullptr;  // inactive until the toggle shows it
  };
  static Views Build(Scene& scene, GameUI& ui, LevelGenerator& dungeon);
};

}  // namespace gb
