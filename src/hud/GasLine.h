#pragma once
// GasLine: the HUD's line about the gas, always shown in a match: "Gas reaches this room
// in 12 s" for the room the local character stands in (its currentRoom; before it has
// entered one, its own distance from the danger centre), with an arrow towards the room
// to head for (GasForecast::SafestRoom), or "In the gas: move to the centre" once that
// room is in gas. The numbers are this client's own copy of the zone, as the match
// controller hands it over every frame.
#include <string>
#include <vector>

#include "hud/GasForecast.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class HudShape;
class Label;
class MatchHud;
class RoomTile;

class GasLine : public Component {
 public:
  Ref<MatchHud> hud;
  Ref<Label> text;
  Ref<HudShape> arrow;

  void SetZone(const GasForecast::Zone& zone, const std::vector<Ref<RoomTile>>& rooms);
  // The room the arrow points at, or -1 (tests).
  int TargetRoom() const { return target_; }

  void LateUpdate() override;

 private:
  void PointArrow(const Vec3& from);

  GasForecast::Zone zone_;
  bool haveZone_ = false;
  std::vector<Ref<RoomTile>> tiles_;
  std::vector<GasForecast::Room> rooms_;
  int target_ = -1;
};

}  // namespace gb
