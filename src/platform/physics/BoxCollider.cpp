/*
 * Builds the Bullet box from the scaled size.
 */
#include "platform/physics/BoxCollider.h"

#include <glm/common.hpp>

#include "platform/physics/BulletBody.h"

namespace gb {

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const Vec3& scale) const {
  // Bullet takes half extents; abs keeps mirrored scales positive: size 2 at scale -3 gives 3.
  return std::make_unique<btBoxShape>(ToBt(glm::abs(size * scale) * 0.5f));
}

}  // namespace gb
