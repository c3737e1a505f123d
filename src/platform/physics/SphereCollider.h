#pragma once
#include "platform/physics/Collider.h"

namespace gb {

// A sphere; its radius is scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;
};

}  // namespace gb
