/*
 * Builds Bullet's sphere from the largest absolute axis scale, so mirrored objects work: radius
 * 0.5 at scale (1, -3, 2) gives 1.5.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/BulletBody.h"

namespace gb {

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const Vec3& scale) const {
  const float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
  return std::make_unique<btSphereShape>(radius * s);
}

}  // namespace gb
