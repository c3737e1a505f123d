/*
 * Start collects the tiles of the level's rooms and stores each one's distance from the level's
 * centre, and Update lowers the radius by frame time and checks it against those distances.
 * Without a level no tile is collected, so only the ring moves.
 */
#include "app/loop/ZonePreview.h"

#include <algorithm>

#include "match/ShapeCircle.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/level/LevelGenerator.h"
#include "platform/level/LevelRoom.h"
#include "rules/RoomDangerRules.h"
#include "rules/RoomTile.h"

namespace gb {

void ZonePreview::Start() {
  if (level == nullptr) return;
  const LevelBounds& b = level->Bounds();
  // Time already gone by shrinks the ring at once: at speed 1.5, a startTime of 20 takes 30 off
  // the radius.
  radius_ = RoomDangerRules::StartRadius(b.Extents().x, b.Extents().z, speed, startDelay) - speed * startTime;
  if (circle != nullptr) circle->transform().SetPosition(Vec3(b.center.x, 0.0f, b.center.z));
  for (LevelRoom* room : level->Rooms()) {
    if (auto* tile = room->gameObject().GetComponent<RoomTile>()) {
      // Measured once here; Update reads the stored value each frame.
      tile->distanceToDangerCenter = glm::length(tile->transform().Position() - b.center);
      tiles_.push_back(tile);
    }
  }
}

int ZonePreview::DangerRooms() const {
  return static_cast<int>(std::count_if(tiles_.begin(), tiles_.end(), [](const RoomTile* t) { return t->IsDanger(); }));
}

void ZonePreview::Update() {
  radius_ -= speed * client().time().DeltaTime();
  for (RoomTile* tile : tiles_) {
    switch (RoomDangerRules::Check(radius_, tile->distanceToDangerCenter, tipDistance, tile->IsDanger(),
                                   tile->IsPreDanger())) {
      case RoomDangerRules::Call::Warn: tile->PreDanger(); break;
      case RoomDangerRules::Call::MakeDanger: tile->StartDanger(); break;
      case RoomDangerRules::Call::None: break;
    }
  }
  if (circle != nullptr) circle->SetRadius(radius_);
}

}  // namespace gb
