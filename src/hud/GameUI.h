#pragma once
// GameUI: the root of the in-match HUD. This class holds the timed info banner and the
// timed message line, the top panel (counts) and the result panel, the panel flags that
// show and hide panels, and the next-match request that the result panel's button raises.
//
// Banner and message: Show* switches the item on with a text and a duration; the item
// hides when its countdown (frame time) reaches 0. A duration of 0 or less keeps it shown
// until HidePanel or the next Show*.
#include <array>
#include <functional>
#include <string>

#include "common/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class GameObject;
class GameUIResultPanel;
class GameUITopPanel;
class Label;

class GameUI : public Component {
 public:
  // Flags naming panels; several are named by adding them. Index i of `panels` belongs
  // to flag 2^i.
  enum GamePanel : int {
    GunPanel = 1,
    MiniMapPanel = 2,
    InfoBannerPanel = 4,
    MessagePanel = 8,
    LeftBottomPanel = 16,
    RightBottomPanel = 32,
    TopPanel = 64,
    BottomPanel = 128,
    ResultPanel = 256,
    Count = 9,
  };

  Ref<GameObject> infoBannerPanel;
  Ref<Label> infoBannerText;
  Ref<GameObject> messagePanel;
  Ref<Label> messageText;
  Ref<GameUITopPanel> topPanel;
  Ref<GameUIResultPanel> resultPanel;
  // The panel objects by flag index; Awake fills the ones this class knows, the HUD
  // builder the rest (weapon, map, stick and action panels).
  std::array<Ref<GameObject>, Count> panels{};

  void ShowInfo(const std::string& msg, float duration);
  void ShowMessage(const std::string& msg, float duration);
  // Only the nine panel bits are looked at; unset panels stay as they are.
  void ShowPanel(int panel);
  void HidePanel(int panel);

  EventHandle AddNextMatchListener(std::function<void()> listener);
  void RemoveNextMatchListener(EventHandle handle);
  void NextMatchClicked();

  float InfoTimer() const { return infoTimer_; }
  float MessageTimer() const { return messageTimer_; }

  void Awake() override;
  void Update() override;

 private:
  static void Show(const Ref<GameObject>& panel, bool show);
  void SetPanels(int panel, bool show);

  Event<> nextMatchAction_;
  float infoTimer_ = 0.0f;
  float messageTimer_ = 0.0f;
};

}  // namespace gb
