/*
 * Gathers box colliders below a transform into build input and hands it to the scene's mesh. The
 * geometry is read only when BuildNavMesh runs, so later collider changes need another call.
 */
#include "platform/nav/NavMeshSurface.h"

#include "common/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/physics/BoxCollider.h"

namespace gb {

NavMeshBuildInput NavMeshSurface::CollectGeometry() const {
  NavMeshBuildInput input;
  Transform& from = root != nullptr ? *root : transform();
  for (BoxCollider* box : from.gameObject().GetComponentsInChildren<BoxCollider>()) {
    if (!box->IsActiveAndEnabled() || box->isTrigger || !box->isStatic) continue;
    const int layer = box->gameObject().Layer();
    // A layer in both masks counts as walkable.
    const bool walk = LayerMask::Contains(walkableLayers, layer);
    if (!walk && !LayerMask::Contains(obstacleLayers, layer)) continue;
    const Transform& t = box->transform();
    const Vec3 scale = t.LossyScale();
    // A mirrored object has negative scale: size 3 at scale -2 must still give 6.
    input.AddBox(t.TransformPoint(box->center), t.Rotation(), glm::abs(box->size * scale), walk);
  }
  return input;
}

bool NavMeshSurface::BuildNavMesh() {
  NavMesh& mesh = NavMesh::Of(scene());
  if (!mesh.Build(CollectGeometry(), settings)) {
    log::Error("Navigation mesh not built: {}", mesh.LastError());
    return false;
  }
  return true;
}

}  // namespace gb
