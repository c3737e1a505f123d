#include "hud/GasLine.h"

#include <cmath>

#include "characters/Actor.h"
#include "hud/GameUI.h"
#include "hud/GameUIResultPanel.h"
#include "hud/HudShape.h"
#include "hud/MatchHud.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Label.h"
#include "rules/RoomTile.h"

namespace gb {

void GasLine::SetZone(const GasForecast::Zone& zone, const std::vector<Ref<RoomTile>>& rooms) {
  zone_ = zone;
  haveZone_ = true;
  if (tiles_.size() != rooms.size()) tiles_ = rooms;
}

void GasLine::LateUpdate() {
  if (!hud || !text) return;
  const Actor* me = hud->LocalActor();
  // The result panel ends the match for this player: nothing more to dodge.
  const bool result_up = hud->gameUI && hud->gameUI->resultPanel && hud->gameUI->resultPanel->gameObject().ActiveSelf();
  const bool on = haveZone_ && me != nullptr && !me->Died() && !result_up;
  if (text->gameObject().ActiveSelf() != on) text->gameObject().SetActive(on);
  if (!on) {
    if (arrow && arrow->gameObject().ActiveSelf()) arrow->gameObject().SetActive(false);
    return;
  }
  const Vec3 here = me->transform().Position();
  const RoomTile* room = me->currentRoom.get();
  float distance = 0.0f;
  if (room != nullptr) {
    distance = room->distanceToDangerCenter;
  } else {
    distance = std::sqrt((here.x - zone_.center.x) * (here.x - zone_.center.x) +
                         (here.z - zone_.center.z) * (here.z - zone_.center.z));
  }
  const bool in_gas = room != nullptr && room->IsDanger();
  text->SetText(GasForecast::Line(zone_, distance, in_gas));
  // In the gas the line warns in amber: the gas's own colour would vanish in its haze.
  text->SetColor(in_gas ? Vec4(1.0f, 0.78f, 0.25f, 1.0f) : Vec4(0.94f, 0.95f, 0.97f, 1.0f));
  PointArrow(here);
}

void GasLine::PointArrow(const Vec3& from) {
  rooms_.resize(tiles_.size());
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    const RoomTile* tile = tiles_[i].get();
    if (tile == nullptr) {
      rooms_[i] = GasForecast::Room{Vec3(0.0f), 1e30f, true};
      continue;
    }
    rooms_[i] = GasForecast::Room{tile->transform().Position(), tile->distanceToDangerCenter, tile->IsDanger()};
  }
  target_ = GasForecast::SafestRoom(zone_, rooms_, from);
  const Actor* me = hud->LocalActor();
  // No arrow when there is nowhere to go, or the character is already there.
  const bool there =
      target_ >= 0 && me != nullptr && me->currentRoom.get() == tiles_[static_cast<std::size_t>(target_)].get();
  const bool show = target_ >= 0 && !there;
  if (!arrow) return;
  if (arrow->gameObject().ActiveSelf() != show) arrow->gameObject().SetActive(show);
  if (!show) return;
  const Vec3 to = rooms_[static_cast<std::size_t>(target_)].position;
  const Vec3 a = hud->ToScreen(from);
  const Vec3 b = hud->ToScreen(Vec3(to.x, from.y, to.z));
  // Towards a point behind the camera the projection flips; the floor direction still
  // holds on a top-down view, so fall back to it.
  const float dx = b.z > 0.0f ? b.x - a.x : to.x - from.x;
  const float dy = b.z > 0.0f ? b.y - a.y : to.z - from.z;
  if (std::abs(dx) + std::abs(dy) > 1e-3f) arrow->angle = std::atan2(dy, dx);
  arrow->SetColor(Vec4(0.96f, 0.97f, 1.0f, 0.95f));
  arrow->SetVerticesDirty();
}

}  // namespace gb
