#pragma once
// UiMesh: the triangles a Graphic asks to be drawn, in screen pixels, with texture
// coordinates into its sprite (0..1) and a colour per vertex.
#include <cstdint>
#include <vector>

#include "common/MathTypes.h"

namespace gb {

struct UiVertex {
  Vec2 position;
  Vec2 uv;
  Vec4 color;
};

struct UiMesh {
  std::vector<UiVertex> vertices;
  std::vector<std::uint32_t> indices;

  void Clear() {
    vertices.clear();
    indices.clear();
  }
  bool Empty() const { return indices.empty(); }
  void AddTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c);
  // An axis-aligned quad with texture coordinates uv_min..uv_max.
  void AddQuad(const Vec2& min, const Vec2& max, const Vec4& color, const Vec2& uv_min = Vec2(0.0f),
               const Vec2& uv_max = Vec2(1.0f));
  // Summed area of the triangles (tests use it to measure a fill).
  float Area() const;
};

}  // namespace gb
