/*
 * Puts this object exactly where the followed one is, each frame.
 */
#include "hud/GameMiniMap.h"

#include "platform/engine/GameObject.h"

namespace gb {

void GameMiniMap::Update() {
  if (GameObject* target = followTarget.get()) transform().SetPosition(target->transform().Position());
}

}  // namespace gb
