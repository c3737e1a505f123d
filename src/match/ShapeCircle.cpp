/*
 * Stores the radius it is given and turns it into a mesh in LateUpdate, so several changes of
 * radius within a frame cost one mesh update.
 */
#include "match/ShapeCircle.h"

#include "platform/engine/GameObject.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace gb {

void ShapeCircle::Awake() {
  mrend_ = gameObject().GetComponent<MeshRenderer>();
  meshFilter_ = gameObject().GetComponent<MeshFilter>();
  mesh_ = std::make_shared<Mesh>("DangerRing");
}

void ShapeCircle::SetRadius(float radius) {
  radius_ = radius;
  if (mrend_ != nullptr) mrend_->SetEnabled(radius > 0.0f);
}

void ShapeCircle::LateUpdate() {
  if (mrend_ == nullptr || !mrend_->Enabled() || radius_ <= 0.0f) return;
  if (ring_.Update(radius_, width) == RingMesh::Change::Rebuilt) {
    mesh_->Clear();
    mesh_->SetVertices(ring_.Vertices());
    mesh_->SetTriangles(ring_.Triangles());
    mesh_->SetUVs(ring_.Uvs());
  } else {
    // The vertex count is unchanged, so the triangles and uvs already in the mesh still fit.
    mesh_->SetVertices(ring_.Vertices());
  }
  if (meshFilter_ != nullptr) meshFilter_->SetMesh(mesh_);
}

}  // namespace gb
