#pragma once
// PostProcessProfile: the look applied to a camera's whole picture after it is drawn:
// exposure (brightness multiplier), saturation (0 grey .. 1 unchanged), contrast around
// mid grey, a tint multiplied in, and a vignette that darkens the edges towards
// vignetteColor. PostProcessing is the component on a camera that holds the active
// profile; swapping the profile (a look the game makes) changes the look from the next
// frame.
#include <memory>
#include <string>

#include "common/MathTypes.h"
#include "platform/engine/Component.h"

namespace gb {

struct PostProcessProfile {
  std::string name;
  float exposure = 1.0f;
  float saturation = 1.0f;
  float contrast = 1.0f;
  Vec3 tint{1.0f};
  float vignette = 0.0f;  // 0 none .. 1 strong
  Vec3 vignetteColor{0.0f};

  // The normal look: a light vignette only.
  static std::shared_ptr<PostProcessProfile> Normal();

  // The profile's effect on one colour at a point of the screen (uv 0..1); the GPU
  // shader does the same sum.
  Vec3 Apply(const Vec3& color, const Vec2& uv) const;
};

class PostProcessing : public Component {
 public:
  std::shared_ptr<PostProcessProfile> profile = PostProcessProfile::Normal();
};

}  // namespace gb
