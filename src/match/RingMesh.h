#pragma once
// RingMesh: the geometry of the danger ring: a flat band in the local x-z plane from
// `radius` out to `radius + width`, with 4 segments for every whole unit of radius
// (4 * floor(radius) + 4), two vertices a segment (inner, outer). The segment count only
// changes when the radius passes a whole number, so most frames only move the vertices;
// Update says which of the two it did so the caller re-uploads only what changed.
#include <cstdint>
#include <vector>

#include "common/MathTypes.h"

namespace gb {

class RingMesh {
 public:
  enum class Change { Positions, Rebuilt };

  // Recomputes the ring for a radius above 0 (the caller hides the ring otherwise).
  Change Update(float radius, float width);

  const std::vector<Vec3>& Vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& Triangles() const { return triangles_; }
  const std::vector<Vec2>& Uvs() const { return uvs_; }

  static int VertexCountFor(float radius);

 private:
  void Rebuild(int vertex_count);
  void PlaceVertices(float radius, float width);

  std::vector<Vec3> vertices_;
  std::vector<std::uint32_t> triangles_;
  std::vector<Vec2> uvs_;
};

}  // namespace gb
