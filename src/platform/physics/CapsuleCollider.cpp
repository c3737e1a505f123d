#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/BulletBody.h"

namespace gb {

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const Vec3& scale) const {
  const float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.z));
  const float h = height * std::fabs(scale.y);
  // Bullet's height is the cylinder between the two caps.
  return std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2.0f * r));
}

}  // namespace gb
