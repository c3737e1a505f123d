/*
 * Builds a bar from two canvas images and repaints it from a share of hit points. Make creates the
 * objects once; Show changes only the fill's amount and colour.
 */
#include "hud/HealthBar.h"

#include <algorithm>

#include "common/Palette.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace gb {

HealthBar HealthBar::Make(Scene& scene, GameObject& parent, const char* name, const Vec2& anchor, const Vec2& size) {
  HealthBar bar;
  GameObject* back = scene.CreateObject(name, &parent.transform());
  // The pivot at (0.5, 0) makes the bar grow upward from the anchor. A 40 by 4 bar gets a 42 by 6
  // back.
  back->AddComponent<RectTransform>()->Place(anchor, Vec2(0.0f), size + Vec2(2.0f)).SetPivot(Vec2(0.5f, 0.0f));
  bar.back = back->AddComponent<Image>();
  bar.back->SetColor(Vec4(0.0f, 0.0f, 0.0f, 0.7f));
  bar.back->raycastTarget = false;
  GameObject* fill = scene.CreateObject("Fill", &back->transform());
  fill->AddComponent<RectTransform>()->Stretch(Vec2(0.0f), Vec2(1.0f), 1.0f);
  bar.fill = fill->AddComponent<Image>();
  bar.fill->raycastTarget = false;
  bar.fill->type = Image::Type::Filled;
  bar.fill->fillMethod = Image::FillMethod::Horizontal;
  return bar;
}

void HealthBar::Show(float hp, float max_hp, const Palette& colours) const {
  // The maximum is tested before the division; 150 of 100 clamps to a full bar.
  fill->SetFillAmount(max_hp > 0.0f ? std::clamp(hp / max_hp, 0.0f, 1.0f) : 0.0f);
  fill->SetColor(colours.Health(hp, max_hp));
}

}  // namespace gb
