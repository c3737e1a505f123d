#pragma once
// HudShape: the HUD's drawn marks that a plain rect or sprite cannot give, built as
// triangles in the element's screen rect (the UI drawer shows any Graphic's mesh):
//   Arrow     a triangle pointing at `angle` (radians, 0 = screen right, counter-clockwise),
//             filling the rect's inscribed circle;
//   Cross     a hit marker: four short strokes around the centre, pointing outward
//             along the diagonals, `thickness` pixels wide per canvas pixel;
//   Edge      a glow fading inward from the edge `edge` (0 left, 1 right, 2 bottom, 3 top);
//   Vignette  a glow fading inward from all four edges.
// The colour's alpha is the strength at the edge (or of the whole mark).
#include "platform/ui/Graphic.h"

namespace gb {

class HudShape : public Graphic {
 public:
  enum class Kind { Arrow, Cross, Edge, Vignette };

  HudShape() { raycastTarget = false; }

  Kind kind = Kind::Arrow;
  float angle = 0.0f;
  int edge = 0;
  // Stroke width of the cross, as a share of the rect's smaller side.
  float thickness = 0.12f;
  // How far the edge glows reach in, as a share of the rect's smaller side.
  float reach = 0.22f;

  void OnPopulateMesh(UiMesh& mesh, const Rect& screen_rect) const override;

 private:
  void PopulateArrow(UiMesh& mesh, const Rect& r) const;
  void PopulateCross(UiMesh& mesh, const Rect& r) const;
  void PopulateEdge(UiMesh& mesh, const Rect& r, int which) const;
};

}  // namespace gb
