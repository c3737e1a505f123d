#pragma once
#include "platform/physics/Collider.h"

namespace gb {

// A capsule along the local Y axis; `height` is the full height including both caps.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.0f;
  std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;
};

}  // namespace gb
