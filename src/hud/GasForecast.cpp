/*
 * Stateless arithmetic on the zone and rooms passed in. Line words the result of SecondsUntil,
 * while SafestRoom makes two passes: one finds the smallest distance from the centre, the next
 * picks the shortest walk among rooms about as good.
 */
#include "hud/GasForecast.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace gb {

std::optional<float> GasForecast::SecondsUntil(const Zone& zone, float distance) {
  if (!(zone.speed > 0.0f) || !std::isfinite(zone.radius)) return std::nullopt;
  return std::max(0.0f, (zone.radius - distance) / zone.speed);
}

int GasForecast::SafestRoom(const Zone& zone, const std::vector<Room>& rooms, const Vec3& from) {
  // The rooms nearest the centre stay safe longest, whatever the speed.
  float closest = std::numeric_limits<float>::infinity();
  for (const Room& r : rooms) {
    if (!r.danger) closest = std::min(closest, r.distance);
  }
  if (!std::isfinite(closest)) return -1;
  // Turns the tie time into a distance: at speed 2 it is 10 units, so with the closest room at 20,
  // rooms up to 30 compete.
  const float tie = zone.speed > 0.0f ? kTieSeconds * zone.speed : 0.0f;
  int best = -1;
  float best_way = std::numeric_limits<float>::infinity();
  for (std::size_t i = 0; i < rooms.size(); ++i) {
    const Room& r = rooms[i];
    if (r.danger || r.distance > closest + tie) continue;
    const Vec3 d = r.position - from;
    const float way = std::sqrt(d.x * d.x + d.z * d.z);
    // Strictly less, so the earlier room wins an equal walk.
    if (way < best_way) {
      best_way = way;
      best = static_cast<int>(i);
    }
  }
  return best;
}

std::string GasForecast::Line(const Zone& zone, float distance, bool in_danger) {
  if (in_danger) return "In the gas: move to the centre";
  const std::optional<float> seconds = SecondsUntil(zone, distance);
  if (!seconds) return "";
  return fmt::format("Gas reaches this room in {} s", static_cast<int>(std::ceil(*seconds)));
}

}  // namespace gb
