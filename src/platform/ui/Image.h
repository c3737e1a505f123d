#pragma once
// Image: a sprite (or a render texture, for the minimap), or a plain colour when it has
// neither. A Filled image shows only the part given by fillAmount (0..1):
//   Horizontal  from the left (fillOrigin 0) or the right (1);
//   Vertical    from the bottom (0) or the top (1);
//   Radial360   a pie swept around the centre from the bottom (fillOrigin 0), right (1),
//               top (2) or left (3) edge, clockwise or not; the angle swept is
//               fillAmount x 360 degrees in the rect's own square space (corners at 45),
//               so each eighth of the fill covers an eighth of the rect.
#include <memory>
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace gb {

class RenderTexture;

class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;

  float FillAmount() const { return fillAmount_; }
  // Clamped to 0..1.
  void SetFillAmount(float amount);

  const std::shared_ptr<const Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<const Sprite> sprite);
  // Name of the sprite shown, or empty.
  std::string SpriteName() const { return sprite_ ? sprite_->name : std::string(); }
  // The element takes the sprite's own size in pixels (as canvas units).
  void SetNativeSize();

  const std::shared_ptr<RenderTexture>& texture() const { return texture_; }
  void SetTexture(std::shared_ptr<RenderTexture> texture);

  void OnPopulateMesh(UiMesh& mesh, const Rect& screen_rect) const override;

 private:
  void PopulateRadial(UiMesh& mesh, const Rect& r) const;

  float fillAmount_ = 1.0f;
  std::shared_ptr<const Sprite> sprite_;
  std::shared_ptr<RenderTexture> texture_;
};

}  // namespace gb
