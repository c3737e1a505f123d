#include "hud/GameBigMap.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/level/LevelGenerator.h"
#include "platform/render/Camera.h"

namespace gb {

float GameBigMap::FitOrthographicSize(const Vec3& size, float aspect) {
  const float a = aspect > 0.0f ? aspect : 1.0f;
  return 0.5f * std::max(size.z, size.x / a);
}

void GameBigMap::Start() {
  dungeon = dungeonGen;
  if (!dungeon || !bigMapCamera) return;
  const LevelBounds& box = dungeon->Bounds();
  // The rig moves to the box centre; the camera, its child, looks down from above it.
  transform().SetPosition(box.center);
  bigMapCamera->orthographicSize = FitOrthographicSize(box.size, bigMapCamera->Aspect());
}

}  // namespace gb
