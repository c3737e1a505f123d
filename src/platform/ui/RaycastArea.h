#pragma once
// RaycastArea: an element that draws nothing and is never rebuilt, but still catches
// pointer presses over its rect (an invisible touch area or a HUD background).
#include "platform/ui/Graphic.h"

namespace gb {

class RaycastArea : public Graphic {
 public:
  void SetVerticesDirty() override {}
  void SetMaterialDirty() override {}
  void OnPopulateMesh(UiMesh& mesh, const Rect& screen_rect) const override { mesh.Clear(); }
};

}  // namespace gb
