/*
 * Each call returns a separate profile filled with fixed values, so changing one leaves those from
 * other calls untouched.
 */
#include "content/DeathLook.h"

namespace gb {

std::shared_ptr<PostProcessProfile> DeathLook::Make() {
  auto p = std::make_shared<PostProcessProfile>();
  p->name = "Death";
  p->exposure = 0.6f;
  p->saturation = 0.1f;
  p->contrast = 1.1f;
  p->tint = Vec3(1.0f, 0.85f, 0.85f);
  p->vignette = 0.8f;
  p->vignetteColor = Vec3(0.35f, 0.0f, 0.0f);
  return p;
}

}  // namespace gb
