#pragma once
// BotCommand: what a bot does in one frame, in the terms of a person's controls: the
// movement stick, the aim stick (held outside its dead zone, it aims and fires), the
// roll, reload and first-aid buttons, and a tap on the weapon panel (switch to a slot, or
// replace a slot with the weapon stood on). World axes: x to world x, y to world z.
#include "common/MathTypes.h"

namespace gb {

struct BotCommand {
  Vec2 move{0.0f};
  Vec2 aim{0.0f};
  bool roll = false;
  bool reload = false;
  bool firstAid = false;
  int switchSlot = -1;
  int replaceSlot = -1;

  bool Firing() const { return aim.x * aim.x + aim.y * aim.y > 0.0f; }
};

}  // namespace gb
