#pragma once
// ShapeCircle: the danger ring, a flat band from Radius() out to Radius() + width in the
// object's local x-z plane. Setting a radius of 0 or less switches the renderer off, and
// a switched-off ring leaves its mesh alone. The mesh is rebuilt only when the segment
// count changes (the radius passes a whole number); otherwise only vertices move.
#include <memory>

#include "match/RingMesh.h"
#include "platform/engine/Component.h"

namespace gb {

class Mesh;
class MeshFilter;
class MeshRenderer;

class ShapeCircle : public Component {
 public:
  float width = 2.0f;

  float Radius() const { return radius_; }
  void SetRadius(float radius);

  const std::shared_ptr<Mesh>& RingMeshData() const { return mesh_; }

  void Awake() override;
  // After the frame's updates, so the ring shows the radius the controller set this frame.
  void LateUpdate() override;

 private:
  float radius_ = 2.0f;
  MeshRenderer* mrend_ = nullptr;
  MeshFilter* meshFilter_ = nullptr;
  std::shared_ptr<Mesh> mesh_;
  RingMesh ring_;
};

}  // namespace gb
