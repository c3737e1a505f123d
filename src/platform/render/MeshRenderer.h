#pragma once
// MeshRenderer: draws its object's MeshFilter mesh with a material, at the object's world
// transform, while the component is enabled and the object is active. Switching it on and
// off (SetEnabled) is how the game shows and hides a mesh without deactivating the object.
// `tint` multiplies the material's colour for this object only (skins, team colours), and
// does not break the instanced batch.
#include <memory>

#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/render/Material.h"

namespace gb {

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(std::shared_ptr<Material> material) : material_(std::move(material)) {}

  bool castShadows = true;
  Vec4 tint{1.0f};
  // With an alpha above 0: where something nearer hides this mesh from the camera, the
  // hidden part is drawn in this colour (a silhouette through walls). Opaque materials only.
  Vec4 occludedColor{0.0f};

  const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
  void SetSharedMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }

  // Drawn this frame: enabled, active, with a material.
  bool Visible() const { return IsActiveAndEnabled() && material_ != nullptr; }

  // Joins the client's registry of live mesh renderers while enabled.
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::shared_ptr<Material> material_;
};

}  // namespace gb
