/*
 * Tells the level generator and the navigation mesh which of the game's layers to use; floors go
 * on the layer that is walkable here, walls and props on the obstacle layers, so both functions
 * must change together.
 */
#include "rules/GameLevel.h"

#include "platform/level/LevelGenerator.h"
#include "platform/nav/NavMeshSurface.h"
#include "rules/GameLayers.h"

namespace gb {

void GameLevel::SetUp(LevelGenerator& generator) {
  generator.configResource = kPiecesResource;
  generator.layers = LevelPieceLayers{.floor = layers::kDefault,
                                      .wall = layers::kWall,
                                      .prop = layers::kProp,
                                      .effect = layers::kDefault,
                                      .room = layers::kRoomTile};
}

void GameLevel::SetUp(NavMeshSurface& surface) {
  // Room volumes are in neither mask, so they are neither ground nor obstacle.
  surface.walkableLayers = LayerMask::Bit(layers::kDefault);
  surface.obstacleLayers = LayerMask::Of({layers::kWall, layers::kProp});
}

}  // namespace gb
