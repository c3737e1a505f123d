#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/GameObject.h"

namespace gb {

void Image::SetFillAmount(float amount) {
  const float clamped = std::clamp(amount, 0.0f, 1.0f);
  if (clamped == fillAmount_) return;
  fillAmount_ = clamped;
  SetVerticesDirty();
}

void Image::SetSprite(std::shared_ptr<const Sprite> sprite) {
  sprite_ = std::move(sprite);
  SetMaterialDirty();
  SetVerticesDirty();
}

void Image::SetTexture(std::shared_ptr<RenderTexture> texture) {
  texture_ = std::move(texture);
  SetMaterialDirty();
}

void Image::SetNativeSize() {
  RectTransform* rect = rectTransform();
  if (rect == nullptr || !sprite_) return;
  // The anchor box collapses to its lower corner, so the size is exactly the sprite's.
  rect->sizeDelta = sprite_->Size();
  rect->anchorMax = rect->anchorMin;
  SetVerticesDirty();
}

void Image::OnPopulateMesh(UiMesh& mesh, const Rect& r) const {
  if (type == Type::Simple || fillAmount_ >= 1.0f) {
    mesh.AddQuad(r.min, r.Max(), color_);
    return;
  }
  if (fillAmount_ <= 0.0f) return;
  const float f = fillAmount_;
  switch (fillMethod) {
    case FillMethod::Horizontal:
      if (fillOrigin == 0) {
        mesh.AddQuad(r.min, Vec2(r.min.x + r.size.x * f, r.Max().y), color_, Vec2(0, 0), Vec2(f, 1));
      } else {
        mesh.AddQuad(Vec2(r.Max().x - r.size.x * f, r.min.y), r.Max(), color_, Vec2(1 - f, 0), Vec2(1, 1));
      }
      break;
    case FillMethod::Vertical:
      if (fillOrigin == 0) {
        mesh.AddQuad(r.min, Vec2(r.Max().x, r.min.y + r.size.y * f), color_, Vec2(0, 0), Vec2(1, f));
      } else {
        mesh.AddQuad(Vec2(r.min.x, r.Max().y - r.size.y * f), r.Max(), color_, Vec2(0, 1 - f), Vec2(1, 1));
      }
      break;
    case FillMethod::Radial360: PopulateRadial(mesh, r); break;
  }
}

namespace {

// Point on the square [-1, 1]^2's border in the direction of `angle`.
Vec2 SquareBorder(float angle) {
  const Vec2 d(std::cos(angle), std::sin(angle));
  return d / std::max(std::abs(d.x), std::abs(d.y));
}

}  // namespace

void Image::PopulateRadial(UiMesh& mesh, const Rect& r) const {
  constexpr float kPi = std::numbers::pi_v<float>;
  // Start directions for origins bottom, right, top, left.
  static const float kStart[4] = {-0.5f * kPi, 0.0f, 0.5f * kPi, kPi};
  const float start = kStart[((fillOrigin % 4) + 4) % 4];
  const float sweep = fillAmount_ * 2.0f * kPi * (fillClockwise ? -1.0f : 1.0f);
  // Border points at even steps plus every square corner inside the sweep, so each fan
  // triangle lies on one edge and the covered area is exact.
  std::vector<float> angles;
  constexpr int kSteps = 32;
  for (int i = 0; i <= kSteps; ++i) angles.push_back(start + sweep * static_cast<float>(i) / kSteps);
  for (int k = -8; k <= 8; ++k) {
    const float corner = kPi * (0.25f + 0.5f * static_cast<float>(k));
    const float lo = std::min(start, start + sweep);
    const float hi = std::max(start, start + sweep);
    if (corner > lo && corner < hi) angles.push_back(corner);
  }
  std::sort(angles.begin(), angles.end());
  const Vec2 centre = r.Center();
  const Vec2 half = r.size * 0.5f;
  auto vertex = [&](const Vec2& square) {
    return UiVertex{centre + square * half, (square + Vec2(1.0f)) * 0.5f, color_};
  };
  const UiVertex mid = vertex(Vec2(0.0f));
  for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
    if (angles[i + 1] - angles[i] < 1e-6f) continue;
    mesh.AddTriangle(mid, vertex(SquareBorder(angles[i])), vertex(SquareBorder(angles[i + 1])));
  }
}

}  // namespace gb
