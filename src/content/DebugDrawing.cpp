/*
 * Draws room outlines and the danger circle as line objects that are built on demand and refreshed
 * in LateUpdate. The first frame with the setting on and a controller linked calls Make, which
 * fixes the room rectangles; later frames update their colours and the circle's points. Switching
 * off hides the root object and keeps its lines for the next time.
 */
#include "content/DebugDrawing.h"

#include <cmath>

#include "common/Palette.h"
#include "lobby/GameSettings.h"
#include "match/GameRoomLogic.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelRoom.h"
#include "platform/render/LineRenderer.h"
#include "rules/RoomTile.h"

namespace gb {

void DebugDrawing::Make() {
  GameObject* root = scene().CreateObject("DebugDrawing", &transform());
  root_ = Ref<GameObject>(root);
  for (const Ref<RoomTile>& tile : logic->zone.tiles) {
    const LevelRoom* room = tile ? tile->gameObject().GetComponent<LevelRoom>() : nullptr;
    if (room == nullptr) continue;
    const Vec3 c = room->Center();
    const Vec3 h = room->size * 0.5f;
    // Just above the bottom of the room's volume: a centre at y 1.5 and a height of 3 give 0.1.
    const float y = c.y - h.y + 0.1f;
    auto* line = scene().CreateObject("Room", &root->transform())->AddComponent<LineRenderer>();
    line->SetWidth(0.15f);
    // Five points for four corners: the first is repeated to close the outline.
    line->SetPositions({Vec3(c.x - h.x, y, c.z - h.z), Vec3(c.x + h.x, y, c.z - h.z), Vec3(c.x + h.x, y, c.z + h.z),
                        Vec3(c.x - h.x, y, c.z + h.z), Vec3(c.x - h.x, y, c.z - h.z)});
    rooms_.push_back(Ref<LineRenderer>(line));
  }
  circle_ = Ref<LineRenderer>(scene().CreateObject("Circle", &root->transform())->AddComponent<LineRenderer>());
  circle_->SetWidth(0.2f);
  circle_->color = Vec4(1.0f, 0.2f, 1.0f, 1.0f);
  circle_->SetPositionCount(kCircleSegments + 1);
}

void DebugDrawing::LateUpdate() {
  const bool on = GameSettings::Of(client()).debugDrawing && logic;
  if (on && !root_) Make();
  shown_ = on;
  if (root_ && root_->ActiveSelf() != on) root_->SetActive(on);
  if (!on) return;
  const Palette& palette = client().Get<PaletteChoice>().Current();
  std::size_t i = 0;
  for (const Ref<RoomTile>& tile : logic->zone.tiles) {
    if (!tile || i >= rooms_.size()) continue;
    LineRenderer* line = rooms_[i++].get();
    if (line == nullptr) continue;
    line->color = tile->IsDanger()      ? Vec4(Vec3(palette.Gas()), 1.0f)
                  : tile->IsPreDanger() ? palette.HealthAmber()
                                        : Vec4(1.0f);
  }
  // A radius below zero is drawn as a point at the centre.
  const float r = std::max(logic->zone.radius, 0.0f);
  // Runs to 64 inclusive: point 16 lies a quarter turn on, towards +z, and point 64 falls back on
  // point 0, which closes the circle.
  for (int s = 0; s <= kCircleSegments; ++s) {
    const float a = 6.2831853f * static_cast<float>(s) / kCircleSegments;
    circle_->SetPosition(s, logic->zone.center + Vec3(std::cos(a) * r, 0.2f, std::sin(a) * r));
  }
}

}  // namespace gb
