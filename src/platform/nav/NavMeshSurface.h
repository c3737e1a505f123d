#pragma once
// NavMeshSurface: builds the scene's NavMesh from the static, solid box colliders below
// its object (or below `root` when set): the tops of those on `walkableLayers` are
// floors, those on `obstacleLayers` block. Triggers and moving colliders are left out.
#include "platform/engine/Component.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/Layers.h"

namespace gb {

class NavMeshSurface : public Component {
 public:
  Transform* root = nullptr;
  LayerBits walkableLayers = LayerMask::Bit(layers::kDefault);
  LayerBits obstacleLayers = LayerMask::Bit(layers::kWall) | LayerMask::Bit(layers::kProp);
  NavMeshBuildSettings settings;

  // Collects the geometry and builds; false (logged) when nothing walkable was found.
  bool BuildNavMesh();
  NavMeshBuildInput CollectGeometry() const;
};

}  // namespace gb
