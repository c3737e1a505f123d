#pragma once
// FollowCameraRig: moves its object after a target every late update, so that a camera
// placed below it (as a child, at the rig's viewing offset) keeps the target in view.
// The rig eases towards target + offset with a time constant of smoothTime seconds (0
// snaps), frame-rate independent. Switching the component off (SetEnabled(false)) stops
// it where it is; SetPosition puts it somewhere at once. A destroyed target stops it.
#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class Transform;

class FollowCameraRig : public Component {
 public:
  float smoothTime = 0.12f;
  Vec3 offset{0.0f};

  Transform* Target() const;
  void SetTarget(Transform* target);
  void SetPosition(const Vec3& world_position);

  void LateUpdate() override;

 private:
  Ref<GameObject> target_;
};

}  // namespace gb
