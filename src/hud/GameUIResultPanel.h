#pragma once
// GameUIResultPanel: the end-of-match panel (name, rank, players, kills, rewards) with the
// next-match button. ShowResult switches the panel's own object on; a second call only
// rewrites the labels. The button leads to GameUI's next-match request through the
// binding the HUD builder makes; nextMatchAction is the panel's own optional callback.
#include <functional>
#include <string>

#include "common/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class Button;
class Label;

class GameUIResultPanel : public Component {
 public:
  std::function<void()> nextMatchAction;
  Ref<Label> playerName;
  Ref<Label> rankText;
  Ref<Label> totalNumText;
  Ref<Label> killNumText;
  Ref<Label> rewardExpText;
  Ref<Label> rewardGoldText;
  Ref<Button> nextMatchButton;

  void ShowResult(const std::string& player_name, int rank, int total_num, int kill_num, float reward_exp,
                  int reward_gold);
  void NextMatchClicked();

  // "{0:F1}%": one decimal, then a percent sign (12.34 reads 12.3%).
  static std::string FormatExp(float reward_exp);

  void Start() override;
  void OnDestroy() override;

 private:
  EventHandle clickHandle_ = 0;
};

}  // namespace gb
