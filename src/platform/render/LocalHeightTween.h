#pragma once
// LocalHeightTween: moves its object's local height from `from` to `to` over `duration`
// seconds and back, forever, with the default out-quad easing (fast start, soft arrival).
// The way back retraces the way there, so the motion never snaps. It counts game time.
#include "platform/engine/Component.h"

namespace gb {

class GameObject;

class LocalHeightTween : public Component {
 public:
  float from = 0.0f;
  float to = 1.0f;
  float duration = 1.0f;

  // Starts a bob on `target` from its current local height to `to_local_height`.
  static LocalHeightTween& Bob(GameObject& target, float to_local_height, float duration);

  // The height at `elapsed` seconds into the loop.
  float HeightAt(float elapsed) const;
  static float EaseOutQuad(float t) { return t * (2.0f - t); }

  void Update() override;

 private:
  float elapsed_ = 0.0f;
};

}  // namespace gb
