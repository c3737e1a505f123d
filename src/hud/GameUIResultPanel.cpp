#include "hud/GameUIResultPanel.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace gb {
namespace {

void Write(const Ref<Label>& label, std::string text) {
  if (label) label->SetText(std::move(text));
}

}  // namespace

std::string GameUIResultPanel::FormatExp(float reward_exp) {
  if (std::isnan(reward_exp)) return "NaN%";
  if (std::isinf(reward_exp)) return reward_exp > 0.0f ? "Infinity%" : "-Infinity%";
  // A float of 2^23 or more has no fraction: its digits print as they are.
  if (std::fabs(reward_exp) >= 8388608.0f) return fmt::format("{:.1f}%", reward_exp);
  // The exact value, rounded at the first decimal with midpoints away from zero (12.25
  // reads 12.3), as the fixed-point format does; printf-style rounding would give 12.2.
  // A float times ten is exact in a double, so round() decides on the true value.
  const double tenths = std::copysign(std::round(static_cast<double>(reward_exp) * 10.0), reward_exp);
  return fmt::format("{:.1f}%", tenths / 10.0);
}

void GameUIResultPanel::ShowResult(const std::string& player_name, int rank, int total_num, int kill_num,
                                   float reward_exp, int reward_gold) {
  gameObject().SetActive(true);
  Write(playerName, player_name);
  Write(rankText, std::to_string(rank));
  Write(totalNumText, std::to_string(total_num));
  Write(killNumText, std::to_string(kill_num));
  Write(rewardExpText, FormatExp(reward_exp));
  Write(rewardGoldText, std::to_string(reward_gold));
}

void GameUIResultPanel::NextMatchClicked() {
  if (nextMatchAction) nextMatchAction();
}

void GameUIResultPanel::Start() {
  if (nextMatchButton) clickHandle_ = nextMatchButton->onClick.Add([this] { NextMatchClicked(); });
}

void GameUIResultPanel::OnDestroy() {
  // The panel's own listener goes; the HUD's binding to the next-match request stays with
  // the HUD, which outlives the panel only during scene teardown.
  if (nextMatchButton && clickHandle_ != 0) nextMatchButton->onClick.Remove(clickHandle_);
  clickHandle_ = 0;
}

}  // namespace gb
