/*
 * Turns the element's screen rect into coloured triangles, one Populate method per mark. The arrow
 * and the cross are centred and scale with the rect's smaller side, while a glow spans a whole
 * side of the rect. A glow's fade comes from its corner colours alone, blended across the quad.
 */
#include "hud/HudShape.h"

#include <algorithm>
#include <cmath>

namespace gb {
namespace {

UiVertex V(const Vec2& p, const Vec4& c) { return UiVertex{p, Vec2(0.0f), c}; }

// A quad from four corners, each with its own colour.
void Quad(UiMesh& mesh, const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, const Vec4& ca, const Vec4& cb,
          const Vec4& cc, const Vec4& cd) {
  // Both triangles share the diagonal from a to c, so the corners must be passed in order around
  // the quad.
  mesh.AddTriangle(V(a, ca), V(b, cb), V(c, cc));
  mesh.AddTriangle(V(a, ca), V(c, cc), V(d, cd));
}

}  // namespace

void HudShape::OnPopulateMesh(UiMesh& mesh, const Rect& screen_rect) const {
  switch (kind) {
    case Kind::Arrow: PopulateArrow(mesh, screen_rect); break;
    case Kind::Cross: PopulateCross(mesh, screen_rect); break;
    case Kind::Edge: PopulateEdge(mesh, screen_rect, edge); break;
    case Kind::Vignette:
      for (int e = 0; e < 4; ++e) PopulateEdge(mesh, screen_rect, e);
      break;
  }
}

void HudShape::PopulateArrow(UiMesh& mesh, const Rect& r) const {
  const Vec2 c = r.Center();
  const float radius = 0.5f * std::min(r.size.x, r.size.y);
  const Vec2 ahead(std::cos(angle), std::sin(angle));
  // `side` is `ahead` turned a quarter counter-clockwise: at angle 0 they are (0, 1) and (1, 0).
  const Vec2 side(-ahead.y, ahead.x);
  const Vec2 tip = c + ahead * radius;
  // With radius 10 and angle 0, the tip lies at x +10, the notch at -1.5 and the rear corners at
  // (-5.5, ±7.5), all within the circle.
  const Vec2 back = c - ahead * (radius * 0.55f);
  const Vec2 notch = c - ahead * (radius * 0.15f);
  const Vec2 left = back + side * (radius * 0.75f);
  const Vec2 right = back - side * (radius * 0.75f);
  // An arrowhead with a notch at its back, two triangles.
  mesh.AddTriangle(V(tip, color_), V(left, color_), V(notch, color_));
  mesh.AddTriangle(V(tip, color_), V(notch, color_), V(right, color_));
}

void HudShape::PopulateCross(UiMesh& mesh, const Rect& r) const {
  const Vec2 c = r.Center();
  const float half = 0.5f * std::min(r.size.x, r.size.y);
  // Half the stroke width, as the quad extends by w to both sides. A 40 pixel side at thickness
  // 0.12 gives a 4.8 pixel stroke; the floor keeps it at least 1 pixel wide.
  const float w = std::max(1.0f, thickness * 2.0f * half) * 0.5f;
  for (int k = 0; k < 4; ++k) {
    const float a = 0.785398f + 1.570796f * static_cast<float>(k);
    const Vec2 out(std::cos(a), std::sin(a));
    const Vec2 side(-out.y, out.x);
    // Starting at 35 percent of the way out leaves the centre open.
    const Vec2 from = c + out * (half * 0.35f);
    const Vec2 to = c + out * half;
    Quad(mesh, from - side * w, to - side * w, to + side * w, from + side * w, color_, color_, color_, color_);
  }
}

void HudShape::PopulateEdge(UiMesh& mesh, const Rect& r, int which) const {
  const float depth = reach * std::min(r.size.x, r.size.y);
  // The same colour at zero alpha, so the glow loses strength inward without shifting towards
  // black.
  const Vec4 clear(Vec3(color_), 0.0f);
  const Vec2 lo = r.min;
  const Vec2 hi = r.Max();
  switch (which) {
    case 0:  // left
      Quad(mesh, lo, Vec2(lo.x + depth, lo.y), Vec2(lo.x + depth, hi.y), Vec2(lo.x, hi.y), color_, clear, clear,
           color_);
      break;
    case 1:  // right
      Quad(mesh, Vec2(hi.x - depth, lo.y), Vec2(hi.x, lo.y), hi, Vec2(hi.x - depth, hi.y), clear, color_, color_,
           clear);
      break;
    case 2:  // bottom
      Quad(mesh, lo, Vec2(hi.x, lo.y), Vec2(hi.x, lo.y + depth), Vec2(lo.x, lo.y + depth), color_, color_, clear,
           clear);
      break;
    default:  // top
      Quad(mesh, Vec2(lo.x, hi.y - depth), Vec2(hi.x, hi.y - depth), hi, Vec2(lo.x, hi.y), clear, clear, color_,
           color_);
      break;
  }
}

}  // namespace gb
