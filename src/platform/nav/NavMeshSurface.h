#pragma once
// NavMeshSurface: builds the scene's NavMesh from the static, solid box colliders below
// its object (or below `root` when set): the tops of those on `walkableLayers` are
// floors, those on `obstacleLayers` block. Triggers and moving colliders are left out.
// Left as they are, floors are on the Default layer and every other layer blocks; the
// game sets both to its own layers.
#include "platform/engine/Component.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/Layers.h"

namespace gb {

class NavMeshSurface : public Component {
 public:
  Transform* root = nullptr;
  LayerBits walkableLayers = LayerMask::Bit(LayerMask::kDefault);
  LayerBits obstacleLayers = LayerMask::kEverything & ~LayerMask::Bit(LayerMask::kDefault);
  NavMeshBuildSettings settings;

  // Collects the geometry and builds; false (logged) when nothing walkable was found.
  bool BuildNavMesh();
  NavMeshBuildInput CollectGeometry() const;
};

}  // namespace gb
