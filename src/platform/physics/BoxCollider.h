#pragma once
#include "platform/physics/Collider.h"

namespace gb {

// An oriented box; `size` is the full edge length along each local axis.
class BoxCollider : public Collider {
 public:
  Vec3 size{1.0f};
  std::unique_ptr<btCollisionShape> MakeShape(const Vec3& scale) const override;
};

}  // namespace gb
