/*
 * Works out a room's centre and whether a point lies in its volume, from a local origin at the
 * centre of the floor.
 */
#include "platform/level/LevelRoom.h"

#include <cmath>

#include "platform/engine/GameObject.h"

namespace gb {

Vec3 LevelRoom::Center() const { return transform().TransformPoint(Vec3(0.0f, size.y * 0.5f, 0.0f)); }

// Points on the border count as inside. A positive margin widens the volume on all sides, below
// the floor too.
bool LevelRoom::Contains(const Vec3& world_point, float margin) const {
  const Vec3 p = transform().InverseTransformPoint(world_point);
  return std::fabs(p.x) <= size.x * 0.5f + margin && std::fabs(p.z) <= size.z * 0.5f + margin && p.y >= -margin &&
         p.y <= size.y + margin;
}

}  // namespace gb
