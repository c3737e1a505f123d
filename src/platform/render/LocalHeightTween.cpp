/*
 * Advances a looping clock on each update and sets the object's local y from it, leaving x and z
 * as they are.
 */
#include "platform/render/LocalHeightTween.h"

#include <cmath>

#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"

namespace gb {

LocalHeightTween& LocalHeightTween::Bob(GameObject& target, float to_local_height, float duration) {
  auto* tween = target.AddComponent<LocalHeightTween>();
  tween->from = target.transform().LocalPosition().y;
  tween->to = to_local_height;
  tween->duration = duration;
  return *tween;
}

float LocalHeightTween::HeightAt(float elapsed) const {
  // Without a positive duration the height is simply `to`, which also keeps the divisions below
  // from a zero divisor.
  if (duration <= 0.0f) return to;
  const float cycle = std::fmod(elapsed, 2.0f * duration);
  // The second half runs t back from 1 to 0: with duration 2, elapsed 3 gives 2 - 1.5 = 0.5, the
  // same height as elapsed 1.
  const float t = cycle < duration ? cycle / duration : 2.0f - cycle / duration;
  return from + (to - from) * EaseOutQuad(t);
}

void LocalHeightTween::Update() {
  elapsed_ += client().time().DeltaTime();
  // Kept within one loop so float precision holds over a long match.
  if (duration > 0.0f) elapsed_ = std::fmod(elapsed_, 2.0f * duration);
  Vec3 p = transform().LocalPosition();
  p.y = HeightAt(elapsed_);
  transform().SetLocalPosition(p);
}

}  // namespace gb
