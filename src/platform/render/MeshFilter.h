#pragma once
// MeshFilter: which mesh an object shows (drawn by the MeshRenderer on the same object).
#include <memory>

#include "platform/engine/Component.h"
#include "platform/render/Mesh.h"

namespace gb {

class MeshFilter : public Component {
 public:
  MeshFilter() = default;
  explicit MeshFilter(std::shared_ptr<Mesh> mesh) : mesh_(std::move(mesh)) {}

  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }

 private:
  std::shared_ptr<Mesh> mesh_;
};

}  // namespace gb
