#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/engine/Client.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/render/Screen.h"

namespace gb {

Vec2 Canvas::ScreenSize() const { return client().Get<Screen>().Size(); }

float Canvas::ScaleFactor() const {
  const Vec2 screen = ScreenSize();
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
  // Blended in log space so that a screen twice as wide and half as high keeps scale 1.
  const float log_w = std::log2(screen.x / referenceResolution.x);
  const float log_h = std::log2(screen.y / referenceResolution.y);
  const float blend = glm::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(log_w + (log_h - log_w) * blend);
}

Vec2 Canvas::CanvasSize() const { return ScreenSize() / ScaleFactor(); }

void Canvas::OnEnable() { ComponentRegistry<Canvas>::Of(client()).Add(this); }
void Canvas::OnDisable() { ComponentRegistry<Canvas>::Of(client()).Remove(this); }

}  // namespace gb
