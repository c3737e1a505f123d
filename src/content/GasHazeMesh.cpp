#include "content/GasHazeMesh.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/MathTypes.h"
#include "platform/render/Mesh.h"

namespace gb {
namespace {

struct Builder {
  std::vector<Vec3> vertices;
  std::vector<std::uint32_t> triangles;

  std::uint32_t Add(const Vec3& p) {
    vertices.push_back(p);
    return static_cast<std::uint32_t>(vertices.size() - 1);
  }
  // Two triangles over the corners a b c d (in order round the quad), wound so that they
  // face `outward`.
  void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d, const Vec3& outward) {
    const Vec3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    if (glm::dot(n, outward) < 0.0f) std::swap(b, d);
    triangles.insert(triangles.end(), {a, b, c, a, c, d});
  }
};

}  // namespace

std::shared_ptr<Mesh> GasHazeMesh::Shell(int cells) {
  cells = std::max(cells, 1);
  Builder b;
  const auto at = [cells](int i) { return -0.5f + static_cast<float>(i) / static_cast<float>(cells); };
  // The top: (cells + 1)^2 vertices, row by row along z.
  const auto top = [cells](int i, int j) { return static_cast<std::uint32_t>(j * (cells + 1) + i); };
  for (int j = 0; j <= cells; ++j) {
    for (int i = 0; i <= cells; ++i) b.Add(Vec3(at(i), 0.5f, at(j)));
  }
  for (int j = 0; j < cells; ++j) {
    for (int i = 0; i < cells; ++i) b.Quad(top(i, j), top(i + 1, j), top(i + 1, j + 1), top(i, j + 1), Vec3(0, 1, 0));
  }
  // The sides: a column a cell wide from the foot to the top, each side's own vertices.
  struct Side {
    Vec3 outward;
    Vec3 along;
  };
  for (const Side& side : {Side{{1, 0, 0}, {0, 0, 1}}, Side{{-1, 0, 0}, {0, 0, 1}}, Side{{0, 0, 1}, {1, 0, 0}},
                           Side{{0, 0, -1}, {1, 0, 0}}}) {
    const Vec3 face = side.outward * 0.5f;
    for (int i = 0; i < cells; ++i) {
      const Vec3 a = face + side.along * at(i), c = face + side.along * at(i + 1);
      const std::uint32_t foot0 = b.Add(a + Vec3(0, -0.5f, 0)), foot1 = b.Add(c + Vec3(0, -0.5f, 0));
      const std::uint32_t head1 = b.Add(c + Vec3(0, 0.5f, 0)), head0 = b.Add(a + Vec3(0, 0.5f, 0));
      b.Quad(foot0, foot1, head1, head0, side.outward);
    }
  }
  auto mesh = std::make_shared<Mesh>("GasHazeShell");
  mesh->SetVertices(std::move(b.vertices));
  mesh->SetTriangles(std::move(b.triangles));
  return mesh;
}

}  // namespace gb
