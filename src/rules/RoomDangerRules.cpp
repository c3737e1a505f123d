/*
 * Stateless arithmetic for the shrinking circle; the caller keeps each room's flags and passes
 * them in.
 */
#include "rules/RoomDangerRules.h"

#include <algorithm>

namespace gb {

float RoomDangerRules::StartRadius(float half_size_x, float half_size_z, float decrease_speed, float start_delay) {
  return std::max(half_size_x, half_size_z) + decrease_speed * start_delay;
}

RoomDangerRules::Call RoomDangerRules::Check(float radius, float distance_to_center, float tip_distance, bool is_danger,
                                             bool is_pre_danger) {
  if (is_danger) return Call::None;
  if (radius <= distance_to_center) return Call::MakeDanger;
  // With radius 50 and tip 10, a room at 42 is warned, since 42 >= 40.
  if (!is_pre_danger && distance_to_center >= radius - tip_distance) return Call::Warn;
  return Call::None;
}

}  // namespace gb
