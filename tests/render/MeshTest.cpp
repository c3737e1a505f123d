#include <gtest/gtest.h>

#include <array>

#include "platform/render/Mesh.h"
#include "platform/render/Shapes.h"
#include "support/LogCapture.h"

namespace gb {
namespace {

std::vector<Vec3> Square() { return {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 0, 1), Vec3(0, 0, 1)}; }

TEST(MeshTest, BadTrianglesAreRefusedAndTheOldOnesKept) {
  test::LogCapture log;
  Mesh mesh("square");
  mesh.SetVertices(Square());
  ASSERT_TRUE(mesh.SetTriangles({0, 1, 2, 0, 2, 3}));
  // With four vertices the valid indices are 0 to 3, so 4 is one too far. The next call fails
  // because two indices do not make a triangle, and the UVs because there are two for four
  // vertices; each refusal logs one warning.
  EXPECT_FALSE(mesh.SetTriangles({0, 1, 4}));
  EXPECT_FALSE(mesh.SetTriangles({0, 1}));
  EXPECT_EQ(mesh.Triangles().size(), 6u);
  EXPECT_FALSE(mesh.SetUVs({Vec2(0), Vec2(1)}));
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "Mesh square"), 3);
}

TEST(MeshTest, NewVerticesKeepOnlyWhatStillFits) {
  Mesh mesh;
  mesh.SetVertices(Square());
  mesh.SetTriangles({0, 1, 2, 0, 2, 3});
  mesh.SetUVs({Vec2(0), Vec2(1, 0), Vec2(1), Vec2(0, 1)});
  // Same count: a ring's per-frame update moves vertices and keeps everything else.
  auto moved = Square();
  for (Vec3& v : moved) v *= 2.0f;
  const auto version = mesh.Version();
  mesh.SetVertices(moved);
  // The version has to rise although all the counts stay the same, since sizes alone would not
  // reveal that positions moved.
  EXPECT_GT(mesh.Version(), version);
  EXPECT_EQ(mesh.Triangles().size(), 6u);
  EXPECT_EQ(mesh.UVs().size(), 4u);
  // Fewer vertices: triangles that would reach past the end go, and so do the UVs.
  mesh.SetVertices({Vec3(0), Vec3(1, 0, 0), Vec3(0, 0, 1)});
  // Index 3 no longer exists, which breaks the second triangle. The whole list goes, even though
  // 0, 1, 2 would still fit.
  EXPECT_TRUE(mesh.Triangles().empty());
  EXPECT_TRUE(mesh.UVs().empty());
}

// The corners of the triangle whose first index is at `t`, in its order.
std::array<Vec3, 3> Corners(const Mesh& m, std::size_t t) {
  return {m.Vertices()[m.Triangles()[t]], m.Vertices()[m.Triangles()[t + 1]], m.Vertices()[m.Triangles()[t + 2]]};
}

struct ShapeCase {
  const char* name;
  std::shared_ptr<Mesh> mesh;
  Vec3 min, max;
};

TEST(ShapesTest, ShapesAreWellFormedAndSizedAsAsked) {
  const ShapeCase cases[] = {
      {"box", shapes::Box(Vec3(2, 1, 4)), Vec3(-1, -0.5f, -2), Vec3(1, 0.5f, 2)},
      {"box shell", shapes::BoxShell(Vec3(2, 1, 4), 3), Vec3(-1, -0.5f, -2), Vec3(1, 0.5f, 2)},
      {"quad", shapes::Quad(Vec2(6, 2)), Vec3(-3, 0, -1), Vec3(3, 0, 1)},
      {"cylinder", shapes::Cylinder(0.5f, 2.0f), Vec3(-0.5f, 0, -0.5f), Vec3(0.5f, 2, 0.5f)},
      {"capsule", shapes::Capsule(0.4f, 1.8f), Vec3(-0.4f, 0, -0.4f), Vec3(0.4f, 1.8f, 0.4f)},
      {"sphere", shapes::Sphere(1.5f, 12, 6), Vec3(-1.5f), Vec3(1.5f)},
      {"cone", shapes::Cone(0.25f, 1.0f), Vec3(-0.25f, -0.25f, 0), Vec3(0.25f, 0.25f, 1)},
      {"ring", shapes::Ring(2.0f, 3.0f), Vec3(-3, 0, -3), Vec3(3, 0, 3)},
  };
  for (const ShapeCase& c : cases) {
    const Mesh& m = *c.mesh;
    ASSERT_FALSE(m.Triangles().empty()) << c.name;
    EXPECT_EQ(m.Triangles().size() % 3, 0u) << c.name;
    EXPECT_EQ(m.UVs().size(), m.VertexCount()) << c.name;
    for (std::uint32_t i : m.Triangles()) ASSERT_LT(i, m.VertexCount()) << c.name;
    // No degenerate slivers: every triangle has an area.
    for (std::size_t t = 0; t < m.Triangles().size(); t += 3) {
      const auto [a, b, d] = Corners(m, t);
      EXPECT_GT(glm::length(glm::cross(b - a, d - a)), 1e-6f) << c.name << " triangle " << t / 3;
    }
    const Bounds bounds = m.GetBounds();
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(bounds.Min()[k], c.min[k], 1e-4f) << c.name;
      EXPECT_NEAR(bounds.Max()[k], c.max[k], 1e-4f) << c.name;
    }
  }
}

// The renderer draws only the faces towards the camera (counter-clockwise seen from
// outside): a box face wound the other way vanishes, or shows its far side through.
TEST(ShapesTest, BoxFacesWindOutwardAndTheShellIsAGridWithoutABottom) {
  struct Case {
    const char* name;
    std::shared_ptr<Mesh> mesh;
    int up, down, sides;  // triangles facing +y, -y and sideways
  };
  const Case cases[] = {
      {"box", shapes::Box(Vec3(2, 1, 4)), 2, 2, 8},
      {"shell of 1", shapes::BoxShell(Vec3(2, 1, 4), 1), 2, 0, 8},
      {"shell of 4", shapes::BoxShell(Vec3(2, 1, 4), 4), 32, 0, 32},
      {"shell of 0 is of 1", shapes::BoxShell(Vec3(1), 0), 2, 0, 8},
  };
  for (const Case& c : cases) {
    const Mesh& m = *c.mesh;
    int up = 0, down = 0, sides = 0;
    for (std::size_t t = 0; t < m.Triangles().size(); t += 3) {
      const auto [a, b, d] = Corners(m, t);
      const Vec3 normal = glm::normalize(glm::cross(b - a, d - a));
      EXPECT_GT(glm::dot(normal, (a + b + d) / 3.0f), 0.0f) << c.name << " triangle " << t / 3 << " faces inward";
      (normal.y > 0.5f ? up : normal.y < -0.5f ? down : sides) += 1;
    }
    EXPECT_EQ(up, c.up) << c.name;
    EXPECT_EQ(down, c.down) << c.name;
    EXPECT_EQ(sides, c.sides) << c.name;
  }
}

}  // namespace
}  // namespace gb
