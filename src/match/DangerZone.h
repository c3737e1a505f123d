#pragma once
// DangerZone: the shrinking gas ring of a match as this client runs it, and the level's
// rooms it passes over. Every client shrinks it by the same rule each frame from the same
// start, so the ring agrees without a stream; the master alone turns rooms dangerous from
// it (RoomDangerRules), the others follow its calls.
#include <vector>

#include "common/MathTypes.h"
#include "platform/engine/Ref.h"

namespace gb {

class RoomTile;

class DangerZone {
 public:
  // Configuration (scene builders): seconds until the ring reaches the outermost rooms,
  // units a second it closes by, and how far outside it a room is warned.
  float startDelay = 30.0f;
  float decreaseSpeed = 1.5f;
  float tipDistance = 30.0f;

  // Set up before the first frame.
  Vec3 center{0.0f};
  float radius = 0.0f;
  // The level's rooms, each with its distance to the centre.
  std::vector<Ref<RoomTile>> tiles;

  // Centre and start radius from the level's bounding box.
  void SetUp(const Vec3& level_center, const Vec3& level_size);
  void SetTiles(const std::vector<RoomTile*>& room_tiles);
  // The room with that id, or null when it is not a room of this client's level.
  RoomTile* TileById(int tile_id) const;
  void Shrink(float dt) { radius -= decreaseSpeed * dt; }
};

}  // namespace gb
