/*
 * Sizes the gas ring from the level and ties the rooms to it; SetUp must run before SetTiles,
 * which measures from its centre.
 */
#include "match/DangerZone.h"

#include <glm/geometric.hpp>

#include "platform/engine/Transform.h"
#include "rules/RoomDangerRules.h"
#include "rules/RoomTile.h"

namespace gb {

void DangerZone::SetUp(const Vec3& level_center, const Vec3& level_size) {
  center = level_center;
  // Half sizes: a level 100 by 60 passes 50 and 30.
  radius = RoomDangerRules::StartRadius(level_size.x * 0.5f, level_size.z * 0.5f, decreaseSpeed, startDelay);
}

void DangerZone::SetTiles(const std::vector<RoomTile*>& room_tiles) {
  tiles.clear();
  for (RoomTile* tile : room_tiles) {
    tile->distanceToDangerCenter = glm::distance(tile->transform().Position(), center);
    tiles.emplace_back(tile);
  }
}

RoomTile* DangerZone::TileById(int tile_id) const {
  for (const Ref<RoomTile>& tile : tiles) {
    // Handles whose room is gone are skipped.
    if (tile && tile->tileID == tile_id) return tile.get();
  }
  return nullptr;
}

}  // namespace gb
