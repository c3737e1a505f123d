#pragma once
// GasForecast: what the HUD's gas line says, from this client's own copy of the danger
// zone (its centre, its shrinking radius and speed) and the rooms' danger states:
//   - when the gas reaches the room the local character stands in: (radius - the room's
//     distance from the centre) / speed, the moment the zone passes the room (the master
//     then makes it dangerous);
//   - which room to head for: of the rooms not yet in gas, those that stay safe within
//     kTieSeconds of the longest; of them the nearest to the character.
#include <optional>
#include <string>
#include <vector>

#include "common/MathTypes.h"

namespace gb {

class GasForecast {
 public:
  static constexpr float kTieSeconds = 5.0f;

  struct Zone {
    Vec3 center{0.0f};
    float radius = 0.0f;
    float speed = 0.0f;  // units a second the radius shrinks by
  };
  struct Room {
    Vec3 position{0.0f};
    float distance = 0.0f;  // from the danger centre
    bool danger = false;
  };

  // Seconds until the zone passes a room at `distance`, 0 once it has; none when the zone
  // does not shrink.
  static std::optional<float> SecondsUntil(const Zone& zone, float distance);
  // The room to head for, or -1 when every room is in gas.
  static int SafestRoom(const Zone& zone, const std::vector<Room>& rooms, const Vec3& from);
  // The line: "Gas reaches this room in 12 s" (whole seconds, rounded up), "In the gas:
  // move to the centre" once the room is in gas, "" when the zone stands still.
  static std::string Line(const Zone& zone, float distance, bool in_danger);
};

}  // namespace gb
