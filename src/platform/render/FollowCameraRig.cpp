/*
 * Moves the object towards the target's position plus offset, closing a share of the remaining gap
 * that depends on the frame's time.
 */
#include "platform/render/FollowCameraRig.h"

#include <cmath>

#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"

namespace gb {

Transform* FollowCameraRig::Target() const {
  GameObject* t = target_.get();
  return t != nullptr ? &t->transform() : nullptr;
}

void FollowCameraRig::SetTarget(Transform* target) { target_ = target != nullptr ? &target->gameObject() : nullptr; }

void FollowCameraRig::SetPosition(const Vec3& world_position) { transform().SetPosition(world_position); }

void FollowCameraRig::LateUpdate() {
  const Transform* target = Target();
  if (target == nullptr) return;
  const Vec3 goal = target->Position() + offset;
  const float dt = client().time().DeltaTime();
  if (smoothTime <= 0.0f) {
    transform().SetPosition(goal);
    return;
  }
  // With smoothTime 0.12 and a frame of 0.12 seconds this is 1 - 1/e, about 0.63 of the gap. Two
  // half-length frames leave the same remainder as one whole frame, as long as the goal stands
  // still.
  const float k = 1.0f - std::exp(-dt / smoothTime);
  transform().SetPosition(glm::mix(transform().Position(), goal, k));
}

}  // namespace gb
