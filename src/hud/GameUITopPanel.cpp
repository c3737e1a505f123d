/*
 * Writes the two counts as plain numbers, each only if its label is set.
 */
#include "hud/GameUITopPanel.h"

#include <string>

#include "platform/ui/Label.h"

namespace gb {

void GameUITopPanel::SetCountText(int kill_count, int live_count) {
  if (killCountText) killCountText->SetText(std::to_string(kill_count));
  if (liveCountText) liveCountText->SetText(std::to_string(live_count));
}

}  // namespace gb
