#pragma once
// GameRoomLinks: the objects of the "GameRoom" scene its controller works with, set by the
// scene builder before the scene is built. Handles are weak: any of them may be missing
// (tools and tests build smaller scenes) or go first.
#include <memory>

#include "common/MathTypes.h"
#include "platform/engine/Ref.h"

namespace gb {

class Camera;
class FollowCameraRig;
class GameMiniMap;
class GameMonsterManager;
class GameObject;
class GameUI;
class LevelGenerator;
class MatchHud;
class NavMeshSurface;
class PostProcessing;
struct PostProcessProfile;
class ShapeCircle;

struct GameRoomLinks {
  Ref<GameUI> gameUI;
  // The HUD's reading of the match: told the roster at set-up and the zone every frame.
  Ref<MatchHud> matchHud;
  // The level generator; the set-up seeds it and generates the level.
  Ref<LevelGenerator> dungeon;
  Ref<Camera> playerCamera;
  Ref<FollowCameraRig> playerCameraRig;
  Ref<NavMeshSurface> navMeshSurface;
  // The monster spawner; the set-up hands it the level's monster spawn points.
  Ref<GameMonsterManager> monsterManager;
  // Taken from the player camera; the camera may go first (a weak handle).
  Ref<PostProcessing> postProcessing;
  std::shared_ptr<PostProcessProfile> deathEffect;
  Ref<ShapeCircle> dangerCircle;
  // The big map view that the HUD's minimap toggle shows and hides.
  Ref<GameObject> bigMap;
  // The minimap view; the set-up gives it the level and the local character to follow.
  Ref<GameMiniMap> miniMap;
  // Without a generator the level is the rooms the scene already holds (tools and tests
  // that place rooms by hand), with this bounding box.
  Vec3 placedLevelCenter{0.0f};
  Vec3 placedLevelSize{0.0f};
};

}  // namespace gb
