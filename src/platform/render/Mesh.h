#pragma once
// Mesh: triangles over a vertex list, with a texture coordinate per vertex (optional
// normals; when there are none the renderer shades each face flat). Meshes are shared
// (std::shared_ptr): every object that shows the same mesh with the same material is drawn
// in one instanced batch. Version() grows with each change so that a GPU copy knows when
// to upload again.
//
// Given in this order, as the game does: SetVertices, then SetTriangles (every index must
// name a vertex, and the count must be a multiple of three, or the triangles are refused
// with a warning), then SetUVs (one per vertex, or refused). Changing only the vertices
// of a mesh keeps its triangles when the vertex count stays the same.
#include <cstdint>
#include <string>
#include <vector>

#include "common/MathTypes.h"

namespace gb {

struct Bounds {
  Vec3 center{0.0f};
  Vec3 size{0.0f};
  Vec3 Min() const { return center - size * 0.5f; }
  Vec3 Max() const { return center + size * 0.5f; }
};

class Mesh {
 public:
  Mesh() : id_(NextId()) {}
  explicit Mesh(std::string name) : name_(std::move(name)), id_(NextId()) {}
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  // Unique in the process and never reused (GPU copies are keyed by it).
  std::uint64_t Id() const { return id_; }

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  void Clear();
  // A new vertex count drops triangles, texture coordinates and normals that no longer fit.
  void SetVertices(std::vector<Vec3> vertices);
  bool SetTriangles(std::vector<std::uint32_t> indices);
  bool SetUVs(std::vector<Vec2> uvs);
  bool SetNormals(std::vector<Vec3> normals);

  const std::vector<Vec3>& Vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& Triangles() const { return triangles_; }
  const std::vector<Vec2>& UVs() const { return uvs_; }
  const std::vector<Vec3>& Normals() const { return normals_; }
  std::size_t VertexCount() const { return vertices_.size(); }

  Bounds GetBounds() const;
  std::uint64_t Version() const { return version_; }

 private:
  std::string name_;
  std::vector<Vec3> vertices_;
  std::vector<std::uint32_t> triangles_;
  std::vector<Vec2> uvs_;
  std::vector<Vec3> normals_;
  std::uint64_t id_;
  std::uint64_t version_ = 0;

  static std::uint64_t NextId();
};

}  // namespace gb
