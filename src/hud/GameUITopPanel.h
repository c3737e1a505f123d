#pragma once
// GameUITopPanel: the kill count and the count of living players at the top of the HUD.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class Label;

class GameUITopPanel : public Component {
 public:
  Ref<Label> killCountText;
  Ref<Label> liveCountText;

  void SetCountText(int kill_count, int live_count);
};

}  // namespace gb
