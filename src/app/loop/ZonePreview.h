#pragma once
// ZonePreview: drives the match's danger zone over a level in the viewer, without a room
// or a match controller: the ring (ShapeCircle) starts at the match's start radius and
// shrinks at its speed every frame, and each room's RoomTile is warned and then made
// dangerous by the same rules the master client applies (RoomDangerRules), so warning
// objects blink and gas comes on as the ring passes the rooms.
#include <vector>

#include "platform/engine/Component.h"

namespace gb {

class LevelGenerator;
class RoomTile;
class ShapeCircle;

class ZonePreview : public Component {
 public:
  LevelGenerator* level = nullptr;
  ShapeCircle* circle = nullptr;
  float speed = 1.5f;
  float startDelay = 30.0f;
  float tipDistance = 30.0f;
  // Seconds of the zone already gone by when the view opens.
  float startTime = 0.0f;

  float Radius() const { return radius_; }
  int DangerRooms() const;

  void Start() override;
  void Update() override;

 private:
  float radius_ = 0.0f;
  std::vector<RoomTile*> tiles_;
};

}  // namespace gb
