#pragma once
// NavMesh: the scene's navigation mesh (Recast builds it, Detour answers queries), one per
// scene: scene.Get<NavMesh>() or NavMesh::Of(scene). NavMeshSurface fills it from the
// level's colliders; agents and the game ask it for paths. Points go in and come out at
// the height of the floors (Recast's own mesh floats a cell above them).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/MathTypes.h"

namespace gb {

class Scene;
struct DetourData;

// Geometry to build from: triangles that may be walked on (their upward faces) and boxes
// that block (walls, props), all in world space.
struct NavMeshBuildInput {
  std::vector<Vec3> vertices;
  std::vector<int> triangles;  // three vertex indices a triangle
  std::vector<bool> walkable;  // one per triangle
  struct Box {
    Vec3 min;
    Vec3 max;
  };
  std::vector<Box> obstacles;  // their space is never walkable

  // Adds an oriented box (centre, rotation, full size): its top face walkable or not, and
  // when not walkable its bounds as an obstacle.
  void AddBox(const Vec3& centre, const Quat& rotation, const Vec3& size, bool walkable_top);
};

struct NavMeshBuildSettings {
  // How walkable cells are cut into regions: watershed gives the best polygons; monotone
  // is about a fifth faster on our levels and makes long thin polygons.
  enum class Partition { Watershed, Monotone };
  Partition partition = Partition::Watershed;
  float cellSize = 0.3f;  // horizontal voxel size
  float cellHeight = 0.2f;
  float agentHeight = 2.0f;
  float agentRadius = 0.5f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45.0f;  // degrees
  float regionMinSize = 8.0f;   // cells (side of a square); smaller islands are dropped
  float regionMergeSize = 20.0f;
  float edgeMaxLength = 12.0f;
  float edgeMaxError = 1.3f;
  float detailSampleDistance = 6.0f;  // in cells; at least 1
  float detailSampleMaxError = 1.0f;  // in cell heights
};

enum class NavPathStatus {
  Complete,  // reaches the destination
  Partial,   // ends at the nearest reachable point
  Invalid,   // no mesh, or start or end not near it
};

struct NavPath {
  NavPathStatus status = NavPathStatus::Invalid;
  std::vector<Vec3> corners;  // start first, the (reached) end last
  float Length() const;
};

class NavMesh {
 public:
  NavMesh();
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  static NavMesh& Of(Scene& scene);

  // Replaces the mesh. False (and no mesh) when the input holds nothing walkable or a
  // build step fails; the reason is in LastError().
  bool Build(const NavMeshBuildInput& input, const NavMeshBuildSettings& settings = {});
  void Clear();
  bool IsBuilt() const;
  const std::string& LastError() const { return lastError_; }
  const NavMeshBuildSettings& Settings() const { return settings_; }

  // A path over the mesh between the points nearest to `start` and `end`.
  NavPath FindPath(const Vec3& start, const Vec3& end) const;
  // The nearest point on the mesh within `max_distance` (horizontally and vertically).
  bool SamplePosition(const Vec3& point, float max_distance, Vec3& on_mesh) const;
  // Whether the point lies on the mesh (within a little height tolerance).
  bool IsOnMesh(const Vec3& point) const;
  // Moves from `from` towards `to`, staying on the mesh and sliding along its edges.
  Vec3 MoveAlongSurface(const Vec3& from, const Vec3& to) const;

  int PolygonCount() const;
  // Every polygon as its outline (for drawing the plan).
  std::vector<std::vector<Vec3>> Polygons() const;

 private:
  std::unique_ptr<DetourData> data_;
  NavMeshBuildSettings settings_;
  std::string lastError_;
};

}  // namespace gb
