#pragma once
// The rules of the shrinking danger zone, apart from the controller that applies them:
// the start radius from the level's size, and which call the master sends for a room in
// a frame. With start radius R0, speed v and tip distance w, a room at distance d is
// warned (R0 - w - d) / v seconds after set-up and made dangerous at (R0 - d) / v.
namespace gb {

class RoomDangerRules {
 public:
  enum class Call { None, Warn, MakeDanger };

  // The larger half-size of the level plus the distance the circle shrinks during the
  // start delay, so that the outermost rooms turn dangerous after that delay.
  static float StartRadius(float half_size_x, float half_size_z, float decrease_speed, float start_delay);

  // The master's decision for one room this frame. A room already beyond the radius is
  // made dangerous without a warning; a dangerous room gets nothing more.
  static Call Check(float radius, float distance_to_center, float tip_distance, bool is_danger, bool is_pre_danger);
};

}  // namespace gb
