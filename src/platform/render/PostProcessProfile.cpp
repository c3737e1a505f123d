/*
 * Grades one colour in a fixed order: exposure, saturation, contrast, tint, then vignette,
 * clamping only the final result.
 */
#include "platform/render/PostProcessProfile.h"

#include <algorithm>

namespace gb {

std::shared_ptr<PostProcessProfile> PostProcessProfile::Normal() {
  auto p = std::make_shared<PostProcessProfile>();
  p->name = "Normal";
  p->vignette = 0.25f;
  return p;
}

Vec3 PostProcessProfile::Apply(const Vec3& color, const Vec2& uv) const {
  Vec3 c = color * exposure;
  const float grey = glm::dot(c, Vec3(0.299f, 0.587f, 0.114f));
  c = glm::mix(Vec3(grey), c, saturation);
  c = (c - Vec3(0.5f)) * contrast + Vec3(0.5f);
  c *= tint;
  const Vec2 d = uv - Vec2(0.5f);
  // A corner gives 0.5 * 2 = 1, a side's middle 0.5; Normal() thus mixes corners 25% towards
  // vignetteColor.
  const float edge = std::clamp(glm::dot(d, d) * 2.0f, 0.0f, 1.0f);
  c = glm::mix(c, vignetteColor, edge * vignette);
  return glm::clamp(c, Vec3(0.0f), Vec3(1.0f));
}

}  // namespace gb
