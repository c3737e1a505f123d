#pragma once
// Canvas: the root of a tree of UI elements. Elements are laid out in the units of the
// reference resolution and scaled to the screen with one factor that blends the width and
// height ratios (matchWidthOrHeight 0 follows the width, 1 the height, 0.5 both evenly),
// so a layout made for 1280 x 720 keeps its proportions on any window.
// Canvases are drawn and hit-tested in ascending sortOrder; inside a canvas, later
// elements in depth-first order lie on top of earlier ones.
#include "common/MathTypes.h"
#include "platform/engine/Component.h"

namespace gb {

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1280.0f, 720.0f};
  float matchWidthOrHeight = 0.5f;
  int sortOrder = 0;

  // Screen pixels per canvas unit.
  float ScaleFactor() const;
  // The canvas's size in its own units (the screen size divided by the scale factor).
  Vec2 CanvasSize() const;
  Vec2 ScreenSize() const;

  // Joins the client's registry of live canvases while enabled.
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace gb
