#pragma once
// Graphic: the base of every UI element that draws (panels, labels, images). It needs a
// RectTransform on its object. A graphic with raycastTarget set is hit by pointer presses
// over its rect, whether or not it puts anything on the screen.
//
// Drawing: the UI drawer calls PopulateMesh with the element's screen rect each frame the
// element is visible; the default fills the rect with `color`. SetVerticesDirty and
// SetMaterialDirty tell the drawer that the geometry or the material changed; they count
// changes so a drawer may cache. Subclasses that draw nothing (RaycastArea) override all
// three.
#include <cstdint>

#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiMesh.h"

namespace gb {

class Graphic : public Component {
 public:
  bool raycastTarget = true;

  const Vec4& Color() const { return color_; }
  void SetColor(const Vec4& color);

  RectTransform* rectTransform() const;

  virtual void SetVerticesDirty() { ++geometryVersion_; }
  virtual void SetMaterialDirty() { ++materialVersion_; }
  virtual void OnPopulateMesh(UiMesh& mesh, const Rect& screen_rect) const;
  std::uint64_t GeometryVersion() const { return geometryVersion_; }
  std::uint64_t MaterialVersion() const { return materialVersion_; }

  // Visible to the player: its object is active in the hierarchy and it is enabled.
  bool Visible() const { return IsActiveAndEnabled(); }

 protected:
  Vec4 color_{1.0f};
  std::uint64_t geometryVersion_ = 0;
  std::uint64_t materialVersion_ = 0;
};

}  // namespace gb
