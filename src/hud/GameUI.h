#pragma once
// GameUI: the root of the in-match HUD (prepare room and match). It holds the nine panels
// and shows and hides them by flags; relays the weapon panel's slot choices, the minimap
// toggle and the next-match request to whoever listens; and turns a press of the primary
// pointer button on its own background into pointer firing: clickFireAction(pointer
// position, false) every frame while held, then once (zero, true) on release. It decides
// nothing itself: the scene controllers and the local player control call it and listen.
//
// Banner and message: Show* switches the item on with a text and a duration; the item
// hides when its countdown (frame time) reaches 0. A duration of 0 or less keeps it shown
// until HidePanel or the next Show*.
#include <array>
#include <functional>
#include <string>

#include "common/Event.h"
#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/PointerEvents.h"

namespace gb {

class GameObject;
class GameUIBottomPanel;
class GameUIGunPanel;
class GameUILeftBottomPanel;
class GameUIResultPanel;
class GameUIRightBottomPanel;
class GameUITopPanel;
class InteractionGroup;
class Label;

class GameUI : public Component, public IPointerDownHandler, public IPointerUpHandler, public IDragHandler {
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

  // Events; add and remove listeners with Add and Remove.
  Event<bool> miniMapToggleAction;
  Event<int> gunSwitchAction;
  Event<int> gunReplaceAction;
  // (pointer position in screen pixels with depth 0, released)
  Event<Vec3, bool> clickFireAction;

  // Configuration.
  Ref<InteractionGroup> gameGroup;
  Ref<GameUIGunPanel> gunPanel;
  Ref<GameObject> miniMapPanel;
  Ref<GameObject> infoBannerPanel;
  Ref<Label> infoBannerText;
  Ref<GameObject> messagePanel;
  Ref<Label> messageText;
  Ref<GameUILeftBottomPanel> leftBottomPanel;
  Ref<GameUIRightBottomPanel> rightBottomPanel;
  Ref<GameUITopPanel> topPanel;
  Ref<GameUIBottomPanel> bottomPanel;
  Ref<GameUIResultPanel> resultPanel;
  // The panel objects by flag index, filled from the fields above when the HUD is made.
  std::array<Ref<GameObject>, Count> panels{};

  void ShowInfo(const std::string& msg, float duration);
  void ShowMessage(const std::string& msg, float duration);
  // Only the nine panel bits are looked at; unset panels stay as they are.
  void ShowPanel(int panel);
  void HidePanel(int panel);

  // The whole display's interactivity.
  void DisableUI();
  void EnableUI();
  void MiniMapToggle(bool toggle_on);
  void GunSwitchAction(int index);
  void GunReplaceAction(int index);

  EventHandle AddNextMatchListener(std::function<void()> listener);
  void RemoveNextMatchListener(EventHandle handle);
  void NextMatchClicked();

  float InfoTimer() const { return infoTimer_; }
  float MessageTimer() const { return messageTimer_; }
  bool MouseFire() const { return mouseFire_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnPointerDown(const PointerEventData& event) override;
  void OnPointerUp(const PointerEventData& event) override;
  // Follows a finger that fires (the mouse is read from the input every frame).
  void OnDrag(const PointerEventData& event) override;

 private:
  static void Show(const Ref<GameObject>& panel, bool show);
  void SetPanels(int panel, bool show);

  Event<> nextMatchAction_;
  bool mouseFire_ = false;
  int firePointer_ = kMousePointerId;
  Vec2 firePosition_{0.0f};
  float infoTimer_ = 0.0f;
  float messageTimer_ = 0.0f;
  EventHandle gunSwitchHandle_ = 0;
  EventHandle gunReplaceHandle_ = 0;
};

}  // namespace gb
