#include "platform/render/Shapes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace gb::shapes {
namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// Collects a mesh as parallel arrays: v and uv grow together in Add, so an index from Add is valid
// for both. Build moves the arrays out, so a Builder makes one mesh.
struct Builder {
  std::vector<Vec3> v;
  std::vector<Vec2> uv;
  std::vector<std::uint32_t> t;

  std::uint32_t Add(const Vec3& p, const Vec2& tex = Vec2(0.0f)) {
    v.push_back(p);
    uv.push_back(tex);
    return static_cast<std::uint32_t>(v.size() - 1);
  }
  void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) { t.insert(t.end(), {a, b, c}); }
  void QuadIdx(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
  std::shared_ptr<Mesh> Build(const char* name) {
    auto mesh = std::make_shared<Mesh>(name);
    mesh->SetVertices(std::move(v));
    mesh->SetTriangles(std::move(t));
    mesh->SetUVs(std::move(uv));
    return mesh;
  }
};

// Rings of a surface of revolution around y: (radius, height) per ring, joined by bands.
void Revolve(Builder& b, const std::vector<Vec2>& profile, int segments) {
  // Indices count from here, so a surface can be added to a Builder that already holds vertices.
  const auto first = static_cast<std::uint32_t>(b.v.size());
  for (std::size_t r = 0; r < profile.size(); ++r) {
    // The first column is repeated at the end, so u can run from 0 to 1 without jumping back at
    // the seam: 12 segments give 13 vertices per ring.
    for (int s = 0; s <= segments; ++s) {
      const float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
      b.Add(Vec3(std::cos(a) * profile[r].x, profile[r].y, std::sin(a) * profile[r].x),
            Vec2(static_cast<float>(s) / static_cast<float>(segments),
                 static_cast<float>(r) / static_cast<float>(profile.size() - 1)));
    }
  }
  const auto stride = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t r = 0; r + 1 < profile.size(); ++r) {
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      const std::uint32_t a = first + r * stride + s;
      // A band that ends in a pole is a fan: its other triangle would have no area.
      if (profile[r + 1].x > 0.0f) b.Tri(a, a + stride, a + stride + 1);
      // The mirror case: a band that starts in a pole drops this triangle. Testing for > 0 rather
      // than != 0 matters, as cos of a rounded quarter turn can leave a pole's radius a hair below
      // zero.
      if (profile[r].x > 0.0f) b.Tri(a, a + stride + 1, a + 1);
    }
  }
}

// A face of a box: its outward normal and the first axis of its grid; the second axis is
// normal x first, so each square, (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1) in those axes,
// winds counter-clockwise seen from outside.
struct BoxFace {
  Vec3 normal;
  Vec3 first;
};

// The faces of a box of `size` about the origin, each a grid of its own vertices with a
// texture square over the whole face: `cells` squares along each level axis, one along the
// upright one (a side is cut into columns).
void AddBoxFaces(Builder& b, const Vec3& size, std::initializer_list<BoxFace> faces, int cells) {
  const Vec3 h = size * 0.5f;
  const auto cells_along = [cells](const Vec3& axis) { return std::abs(axis.y) > 0.5f ? 1 : cells; };
  for (const BoxFace& face : faces) {
    const Vec3 second = glm::cross(face.normal, face.first);
    const int across = cells_along(face.first), up = cells_along(second);
    const auto first_vertex = static_cast<std::uint32_t>(b.v.size());
    for (int i = 0; i <= across; ++i) {
      for (int j = 0; j <= up; ++j) {
        const float s = static_cast<float>(i) / static_cast<float>(across);
        const float t = static_cast<float>(j) / static_cast<float>(up);
        b.Add((face.normal + face.first * (2.0f * s - 1.0f) + second * (2.0f * t - 1.0f)) * h, Vec2(s, t));
      }
    }
    const auto at = [&](int i, int j) { return first_vertex + static_cast<std::uint32_t>(i * (up + 1) + j); };
    for (int i = 0; i < across; ++i) {
      for (int j = 0; j < up; ++j) b.QuadIdx(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    }
  }
}

}  // namespace

std::shared_ptr<Mesh> Box(const Vec3& size) {
  Builder b;
  AddBoxFaces(b, size,
              {{{1, 0, 0}, {0, 1, 0}},
               {{-1, 0, 0}, {0, 1, 0}},
               {{0, 1, 0}, {1, 0, 0}},
               {{0, -1, 0}, {1, 0, 0}},
               {{0, 0, 1}, {0, 1, 0}},
               {{0, 0, -1}, {0, 1, 0}}},
              1);
  return b.Build("Box");
}

std::shared_ptr<Mesh> BoxShell(const Vec3& size, int cells) {
  Builder b;
  // A face's first axis sets the diagonal its squares are split on, which shows on a shell
  // shaded per vertex: these are the ones the volumes were made with.
  AddBoxFaces(b, size,
              {{{0, 1, 0}, {0, 0, 1}},
               {{1, 0, 0}, {0, 1, 0}},
               {{-1, 0, 0}, {0, 0, 1}},
               {{0, 0, 1}, {1, 0, 0}},
               {{0, 0, -1}, {0, 1, 0}}},
              std::max(cells, 1));
  return b.Build("BoxShell");
}

std::shared_ptr<Mesh> Quad(const Vec2& size) {
  Builder b;
  const Vec2 h = size * 0.5f;
  const auto a = b.Add(Vec3(-h.x, 0, -h.y), Vec2(0, 0));
  const auto c1 = b.Add(Vec3(h.x, 0, -h.y), Vec2(1, 0));
  const auto c2 = b.Add(Vec3(h.x, 0, h.y), Vec2(1, 1));
  const auto c3 = b.Add(Vec3(-h.x, 0, h.y), Vec2(0, 1));
  // Taken in reverse order, so that the winding faces +y.
  b.QuadIdx(a, c3, c2, c1);
  return b.Build("Quad");
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  Builder b;
  // The first and last points lie on the axis, which makes the end caps fans.
  Revolve(b, {{0.0f, 0.0f}, {radius, 0.0f}, {radius, height}, {0.0f, height}}, segments);
  return b.Build("Cylinder");
}

std::shared_ptr<Mesh> Capsule(float radius, float height, int segments, int cap_rings) {
  segments = std::max(segments, 3);
  cap_rings = std::max(cap_rings, 1);
  // A height below two radii leaves no straight part; the result is then a sphere 2 * radius tall,
  // taller than asked.
  const float body = std::max(height - 2.0f * radius, 0.0f);
  std::vector<Vec2> profile;
  for (int i = 0; i <= cap_rings; ++i) {  // bottom cap, from the pole up
    const float a = -0.5f * std::numbers::pi_v<float> * (1.0f - static_cast<float>(i) / cap_rings);
    profile.push_back({std::cos(a) * radius, radius + std::sin(a) * radius});
  }
  // The equator is added a second time, raised by body; the band between the two copies is the
  // straight side. Radius 0.5 and height 2 put them at y = 0.5 and y = 1.5.
  for (int i = 0; i <= cap_rings; ++i) {  // top cap, from the equator to the pole
    const float a = 0.5f * std::numbers::pi_v<float> * static_cast<float>(i) / cap_rings;
    profile.push_back({std::cos(a) * radius, radius + body + std::sin(a) * radius});
  }
  Builder b;
  Revolve(b, profile, segments);
  return b.Build("Capsule");
}

std::shared_ptr<Mesh> Sphere(float radius, int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  std::vector<Vec2> profile;
  for (int i = 0; i <= rings; ++i) {
    // Latitude from -90 to +90 degrees: 6 rings give 7 profile points, 30 degrees apart.
    const float a = std::numbers::pi_v<float> * (-0.5f + static_cast<float>(i) / rings);
    profile.push_back({std::cos(a) * radius, std::sin(a) * radius});
  }
  Builder b;
  Revolve(b, profile, segments);
  return b.Build("Sphere");
}

std::shared_ptr<Mesh> Cone(float radius, float length, int segments) {
  segments = std::max(segments, 3);
  Builder b;
  const auto tip = b.Add(Vec3(0, 0, length), Vec2(0.5f, 1));
  const auto base = b.Add(Vec3(0, 0, 0), Vec2(0.5f, 0));
  const auto first = static_cast<std::uint32_t>(b.v.size());
  for (int s = 0; s < segments; ++s) {
    const float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
    b.Add(Vec3(std::cos(a) * radius, std::sin(a) * radius, 0), Vec2(static_cast<float>(s) / segments, 0));
  }
  for (int s = 0; s < segments; ++s) {
    const std::uint32_t a = first + static_cast<std::uint32_t>(s);
    // The last segment wraps to the first rim vertex, as the rim has no repeated seam column.
    const std::uint32_t c = first + static_cast<std::uint32_t>((s + 1) % segments);
    b.Tri(a, c, tip);
    b.Tri(c, a, base);
  }
  return b.Build("Cone");
}

std::shared_ptr<Mesh> Ring(float inner_radius, float outer_radius, int segments) {
  segments = std::max(segments, 3);
  Builder b;
  for (int s = 0; s < segments; ++s) {
    const float a = kTau * static_cast<float>(s) / static_cast<float>(segments);
    b.Add(Vec3(std::cos(a) * inner_radius, 0, std::sin(a) * inner_radius), Vec2(static_cast<float>(s), 0));
    b.Add(Vec3(std::cos(a) * outer_radius, 0, std::sin(a) * outer_radius), Vec2(static_cast<float>(s), 1));
  }
  // Inner vertices have even indices and outer ones odd, so the modulo closes the ring: with 48
  // segments n is 96, and the last step (i = 94) joins up with vertices 0 and 1.
  const auto n = static_cast<std::uint32_t>(segments * 2);
  for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
    const std::uint32_t i = 2 * s;
    b.Tri(i, (i + 2) % n, i + 1);
    b.Tri(i + 1, (i + 2) % n, (i + 3) % n);
  }
  return b.Build("Ring");
}

}  // namespace gb::shapes
