#include "platform/physics/CharacterController.h"

#include <algorithm>

#include "platform/physics/BulletBody.h"
#include "platform/physics/PhysicsWorld.h"

namespace gb {

CharacterController::CharacterController() = default;

unsigned CharacterController::Move(const Vec3& motion) {
  if (!IsActiveAndEnabled()) return kCollisionNone;
  return PhysicsWorld::Of(scene()).MoveCharacter(*this, motion);
}

std::unique_ptr<btCollisionShape> CharacterController::MakeShape(const Vec3& scale) const {
  // Controllers ignore scale, as the capsule must stay upright and of the configured size.
  return std::make_unique<btCapsuleShape>(radius, std::max(0.0f, height - 2.0f * radius));
}

}  // namespace gb
