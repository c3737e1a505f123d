/*
 * Checks each new list against the current vertices, so that stored triangles name existing
 * vertices, and texture coordinates and normals are either absent or one per vertex. This is why
 * vertices go in first. A refused list leaves the old data and the version untouched, while each
 * accepted one raises the version, even if its contents are the same.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <atomic>

#include "common/Log.h"

namespace gb {

std::uint64_t Mesh::NextId() {
  // Atomic, so meshes made on different threads still get different ids.
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1);
}

void Mesh::Clear() {
  vertices_.clear();
  triangles_.clear();
  uvs_.clear();
  normals_.clear();
  ++version_;
}

void Mesh::SetVertices(std::vector<Vec3> vertices) {
  const bool same_count = vertices.size() == vertices_.size();
  vertices_ = std::move(vertices);
  if (!same_count) {
    const auto n = static_cast<std::uint32_t>(vertices_.size());
    // Triangles survive a new count if their indices still fit: going from 4 to 6 vertices keeps
    // them, while going from 4 to 3 drops the whole list if any triangle uses index 3.
    if (std::any_of(triangles_.begin(), triangles_.end(), [n](std::uint32_t i) { return i >= n; })) {
      triangles_.clear();
    }
    if (uvs_.size() != vertices_.size()) uvs_.clear();
    if (normals_.size() != vertices_.size()) normals_.clear();
  }
  ++version_;
}

bool Mesh::SetTriangles(std::vector<std::uint32_t> indices) {
  const auto n = static_cast<std::uint32_t>(vertices_.size());
  if (indices.size() % 3 != 0) {
    log::Warning("Mesh {}: {} triangle indices is not a multiple of 3", name_, indices.size());
    return false;
  }
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] >= n) {
      log::Warning("Mesh {}: triangle index {} at {} is out of range ({} vertices)", name_, indices[i], i, n);
      return false;
    }
  }
  triangles_ = std::move(indices);
  ++version_;
  return true;
}

bool Mesh::SetUVs(std::vector<Vec2> uvs) {
  // An empty list is accepted and removes the texture coordinates.
  if (!uvs.empty() && uvs.size() != vertices_.size()) {
    log::Warning("Mesh {}: {} texture coordinates for {} vertices", name_, uvs.size(), vertices_.size());
    return false;
  }
  uvs_ = std::move(uvs);
  ++version_;
  return true;
}

bool Mesh::SetNormals(std::vector<Vec3> normals) {
  if (!normals.empty() && normals.size() != vertices_.size()) {
    log::Warning("Mesh {}: {} normals for {} vertices", name_, normals.size(), vertices_.size());
    return false;
  }
  normals_ = std::move(normals);
  ++version_;
  return true;
}

Bounds Mesh::GetBounds() const {
  // front() below needs at least one vertex, so an empty mesh gives a zero-sized box at the
  // origin.
  if (vertices_.empty()) return Bounds{};
  Vec3 lo = vertices_.front();
  Vec3 hi = lo;
  for (const Vec3& v : vertices_) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  // Corners (0, 0, 0) and (2, 4, 0) give centre (1, 2, 0) and full size (2, 4, 0), not half
  // extents.
  return Bounds{(lo + hi) * 0.5f, hi - lo};
}

}  // namespace gb
