/*
 * Checks the flat ring built from an inner radius and a width. Update lays out vertices in inner
 * and outer pairs, one pair per segment, with matching uvs and triangle indices, and reports
 * whether it rebuilt the mesh or only moved positions. The segment count depends on the whole part
 * of the radius, so the cases sit on both sides of whole numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "match/RingMesh.h"

namespace gb {
namespace {

struct RingCase {
  float radius;
  int vertices;
};

// There are 4 segments for each started whole unit of radius, with 2 vertices and 6 indices each.
// A radius of 3.9 gives 4 * (3 + 1) = 16 segments, so 32 vertices and 96 indices; 4.0 already
// gives 20 segments and 40 vertices.
TEST(RingMeshTest, VertexAndIndexCountsFollowWholeRadius) {
  const std::vector<RingCase> cases{{0.5f, 8}, {0.99f, 8}, {1.0f, 16}, {3.9f, 32}, {4.0f, 40}, {4.99f, 40}};
  for (const RingCase& c : cases) {
    RingMesh ring;
    ring.Update(c.radius, 2.0f);
    EXPECT_EQ(static_cast<int>(ring.Vertices().size()), c.vertices) << c.radius;
    EXPECT_EQ(static_cast<int>(ring.Triangles().size()), 3 * c.vertices) << c.radius;
    EXPECT_EQ(static_cast<int>(ring.Uvs().size()), c.vertices) << c.radius;
  }
}

TEST(RingMeshTest, LastSegmentClosesOntoFirstPair) {
  RingMesh ring;
  ring.Update(0.5f, 2.0f);
  const auto& t = ring.Triangles();
  // Segment 0 is an ordinary quad, segment 3 (the last of 4) wraps to vertices 0 and 1.
  EXPECT_EQ(std::vector<std::uint32_t>(t.begin(), t.begin() + 6), (std::vector<std::uint32_t>{0, 2, 1, 1, 2, 3}));
  EXPECT_EQ(std::vector<std::uint32_t>(t.end() - 6, t.end()), (std::vector<std::uint32_t>{6, 0, 7, 7, 0, 1}));
  for (std::uint32_t index : t) EXPECT_LT(index, ring.Vertices().size());
}

TEST(RingMeshTest, InnerAndOuterEdgesLieOnTheirCirclesWithUvsPerSegment) {
  RingMesh ring;
  ring.Update(4.25f, 2.0f);
  const auto& v = ring.Vertices();
  const auto& uv = ring.Uvs();
  // Even indices are on the inner circle and odd ones on the outer, at radius plus width: 4.25 + 2
  // = 6.25.
  for (std::size_t i = 0; i < v.size(); i += 2) {
    EXPECT_NEAR(std::hypot(v[i].x, v[i].z), 4.25f, 1e-4f);
    EXPECT_NEAR(std::hypot(v[i + 1].x, v[i + 1].z), 6.25f, 1e-4f);
    EXPECT_EQ(v[i].y, 0.0f);
    EXPECT_EQ(uv[i], Vec2(static_cast<float>(i / 2), 0.0f));
    EXPECT_EQ(uv[i + 1], Vec2(static_cast<float>(i / 2), 1.0f));
  }
  EXPECT_NEAR(v[0].x, 4.25f, 1e-5f);  // segment 0 starts on +x
  EXPECT_NEAR(v[0].z, 0.0f, 1e-5f);
}

TEST(RingMeshTest, RebuildsOnlyWhenRadiusPassesAWholeNumber) {
  RingMesh ring;
  EXPECT_EQ(ring.Update(3.9f, 2.0f), RingMesh::Change::Rebuilt);
  EXPECT_EQ(ring.Update(3.5f, 2.0f), RingMesh::Change::Positions);
  EXPECT_EQ(ring.Update(4.0f, 2.0f), RingMesh::Change::Rebuilt);
  const std::vector<std::uint32_t> triangles = ring.Triangles();
  EXPECT_EQ(ring.Update(4.99f, 2.0f), RingMesh::Change::Positions);
  EXPECT_EQ(ring.Triangles(), triangles);
  EXPECT_NEAR(ring.Vertices()[0].x, 4.99f, 1e-5f) << "positions follow the new radius";
  // From 4.99 to 3.0 the whole part falls from 4 to 3, so the ring drops from 40 vertices to 32.
  EXPECT_EQ(ring.Update(3.0f, 2.0f), RingMesh::Change::Rebuilt) << "shrinking rebuilds too";
  EXPECT_EQ(ring.Vertices().size(), 32u);
}

}  // namespace
}  // namespace gb
