#pragma once
// GameUIBottomPanel: the health bar and, while a gun reloads, the reload progress.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class GameObject;
class Image;
class Label;
class Slider;

class GameUIBottomPanel : public Component {
 public:
  Ref<Slider> hpBar;
  // Holds the reload progress; shown only while a reload runs.
  Ref<GameObject> reloadBar;
  Ref<Image> reloadProgress;
  // The hit points as numbers over the bar, "150/200".
  Ref<Label> hpText;

  // The maximum first, so the value is never limited by an older maximum.
  void SetHP(float hp, float max_hp);
  void SetReloadProgress(float percent, bool finished);
};

}  // namespace gb
