#pragma once
// HealthBar: the small bar of hit points over a character's name tag (NameTags) and over a
// hurt monster (MonsterBars): a dark back, one canvas unit wider than the bar each way, and
// a fill from the left in the palette's health colours (full, amber, red).
#include "common/MathTypes.h"
#include "platform/engine/Ref.h"

namespace gb {

class GameObject;
class Image;
class Palette;
class Scene;

struct HealthBar {
  // Makes the bar as `name` under `parent`, its bottom centre at `anchor` of the parent; the
  // fill is `size`, the back a unit more each way.
  static HealthBar Make(Scene& scene, GameObject& parent, const char* name, const Vec2& anchor, const Vec2& size);
  // Fills it to `hp` of `max_hp` (empty when there is no maximum) in that share's colour.
  void Show(float hp, float max_hp, const Palette& colours) const;

  Ref<Image> back;
  Ref<Image> fill;
};

}  // namespace gb
