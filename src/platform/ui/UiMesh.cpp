/*
 * Appends shapes to one indexed triangle list and measures the area it covers.
 */
#include "platform/ui/UiMesh.h"

#include <cmath>

namespace gb {

void UiMesh::AddTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
  // Indices count from the vertices already present, so shapes can share a mesh: after a quad, a
  // triangle gets 4, 5, 6.
  const auto base = static_cast<std::uint32_t>(vertices.size());
  vertices.push_back(a);
  vertices.push_back(b);
  vertices.push_back(c);
  indices.insert(indices.end(), {base, base + 1, base + 2});
}

void UiMesh::AddQuad(const Vec2& min, const Vec2& max, const Vec4& color, const Vec2& uv_min, const Vec2& uv_max) {
  const auto base = static_cast<std::uint32_t>(vertices.size());
  vertices.push_back({min, uv_min, color});
  vertices.push_back({Vec2(max.x, min.y), Vec2(uv_max.x, uv_min.y), color});
  vertices.push_back({max, uv_max, color});
  vertices.push_back({Vec2(min.x, max.y), Vec2(uv_min.x, uv_max.y), color});
  // Both triangles share the diagonal from min to max, so four vertices do for six indices.
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

float UiMesh::Area() const {
  float area = 0.0f;
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    const Vec2 a = vertices[indices[i]].position;
    const Vec2 b = vertices[indices[i + 1]].position;
    const Vec2 c = vertices[indices[i + 2]].position;
    // Half the cross product of two edges; the absolute value makes winding irrelevant, and
    // overlapping triangles count twice.
    area += 0.5f * std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
  }
  return area;
}

}  // namespace gb
