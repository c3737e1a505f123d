/*
 * Builds a flat ring as a closed strip of quads. Update compares the vertex count the radius needs
 * with the current one: if they are equal only the positions change, otherwise the triangles and
 * uvs, which depend on that count alone, are made again first.
 */
#include "match/RingMesh.h"

#include <cmath>

namespace gb {

// Radius 2.5 floors to 2 and gives 24 vertices, so 12 segments; a radius below 1 still gets 8
// vertices, 4 segments.
int RingMesh::VertexCountFor(float radius) {
  const int whole = static_cast<int>(std::floor(radius));
  return 8 * whole + 8;
}

RingMesh::Change RingMesh::Update(float radius, float width) {
  const int n = VertexCountFor(radius);
  if (static_cast<int>(vertices_.size()) == n) {
    PlaceVertices(radius, width);
    return Change::Positions;
  }
  Rebuild(n);
  PlaceVertices(radius, width);
  return Change::Rebuilt;
}

void RingMesh::Rebuild(int vertex_count) {
  const int segments = vertex_count / 2;
  vertices_.assign(static_cast<std::size_t>(vertex_count), Vec3(0.0f));
  triangles_.assign(static_cast<std::size_t>(3 * vertex_count), 0u);
  uvs_.assign(static_cast<std::size_t>(vertex_count), Vec2(0.0f));
  for (int i = 0; i < segments; ++i) {
    const auto inner = static_cast<std::uint32_t>(2 * i);
    const bool last = i == segments - 1;
    // The last segment closes onto the first pair of vertices.
    const std::uint32_t next_inner = last ? 0u : inner + 2;
    const std::uint32_t next_outer = last ? 1u : inner + 3;
    // Two triangles, so six indices a segment. With 12 segments the last one has inner vertex 22
    // and joins back to vertices 0 and 1.
    std::uint32_t* tri = &triangles_[static_cast<std::size_t>(6 * i)];
    tri[0] = inner;
    tri[1] = next_inner;
    tri[2] = inner + 1;
    tri[3] = inner + 1;
    tri[4] = next_inner;
    tri[5] = next_outer;
    uvs_[inner] = Vec2(static_cast<float>(i), 0.0f);
    uvs_[inner + 1] = Vec2(static_cast<float>(i), 1.0f);
  }
}

// Even vertices lie on the inner edge and odd ones on the outer, the layout the triangle indices
// expect.
void RingMesh::PlaceVertices(float radius, float width) {
  const int segments = static_cast<int>(vertices_.size()) / 2;
  const float step = 2.0f * static_cast<float>(M_PI) / static_cast<float>(segments);
  for (int i = 0; i < segments; ++i) {
    const float theta = step * static_cast<float>(i);
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    vertices_[static_cast<std::size_t>(2 * i)] = Vec3(c * radius, 0.0f, s * radius);
    vertices_[static_cast<std::size_t>(2 * i + 1)] = Vec3(c * (radius + width), 0.0f, s * (radius + width));
  }
}

}  // namespace gb
