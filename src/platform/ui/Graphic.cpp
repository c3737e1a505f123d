/*
 * The colour goes into the quad itself, so changing it counts as a geometry change; setting an
 * equal colour leaves the version alone.
 */
#include "platform/ui/Graphic.h"

#include "platform/engine/GameObject.h"

namespace gb {

RectTransform* Graphic::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

void Graphic::SetColor(const Vec4& color) {
  if (color == color_) return;
  color_ = color;
  SetVerticesDirty();
}

void Graphic::OnPopulateMesh(UiMesh& mesh, const Rect& screen_rect) const {
  mesh.AddQuad(screen_rect.min, screen_rect.Max(), color_);
}

}  // namespace gb
