#pragma once
// GameMiniMap: the minimap view. Its object carries the minimap camera (looking down from
// an offset the scene sets) and follows the local character exactly, every frame, for as
// long as that object exists; with no target it stays where it is.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class Camera;
class GameObject;
class LevelGenerator;

class GameMiniMap : public Component {
 public:
  Ref<GameObject> followTarget;
  Ref<LevelGenerator> dungeon;
  Ref<Camera> miniMapCamera;

  void Update() override;
};

}  // namespace gb
