/*
 * Writes health to the bar and its label, and drives the reload indicator.
 */
#include "hud/GameUIBottomPanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "platform/engine/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"

namespace gb {

// Only the label limits hp to 0 or more; the bar gets it as passed. An hp of 0.2 out of 200 reads
// 1/200.
void GameUIBottomPanel::SetHP(float hp, float max_hp) {
  if (hpBar) {
    hpBar->SetMaxValue(max_hp);
    hpBar->SetValue(hp);
  }
  // Rounded up, so a character that still lives never reads 0.
  if (hpText)
    hpText->SetText(
        fmt::format("{}/{}", static_cast<int>(std::ceil(std::max(hp, 0.0f))), static_cast<int>(std::ceil(max_hp))));
}

void GameUIBottomPanel::SetReloadProgress(float percent, bool finished) {
  if (reloadProgress) reloadProgress->SetFillAmount(percent);
  if (reloadBar) reloadBar->SetActive(!finished);
}

}  // namespace gb
