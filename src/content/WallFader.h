#pragma once
// WallFader: on the player camera. Walls that stand between the camera and the local
// character (on the lines from the camera to its feet, chest and head) are drawn faded
// (a translucent copy of their material) while they do; the others keep their own.
#include <map>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class MeshRenderer;
struct Material;

class WallFader : public Component {
 public:
  static constexpr float kFadedAlpha = 0.3f;
  // Walls met along one line, at most.
  static constexpr int kMaxWallsPerLine = 4;

  // The walls drawn faded now.
  int FadedCount() const { return static_cast<int>(faded_.size()); }
  bool IsFaded(const MeshRenderer& renderer) const;

  void LateUpdate() override;
  void OnDisable() override;

 private:
  struct Faded {
    Ref<MeshRenderer> renderer;
    std::shared_ptr<Material> own;
  };
  std::shared_ptr<Material> FadedCopy(const std::shared_ptr<Material>& own);
  void Restore(Faded& f);

  std::vector<Faded> faded_;
  std::vector<MeshRenderer*> between_;  // kept between frames: no allocation a frame
  std::map<const Material*, std::shared_ptr<Material>> copies_;
};

}  // namespace gb
