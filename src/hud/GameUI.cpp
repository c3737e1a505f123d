/*
 * Relays HUD events, times the banner and the message, and turns a held press into fire events.
 * Start subscribes to the weapon panel's two events and raises GameUI's own from them. Awake has
 * to fill panels before ShowPanel or HidePanel can switch anything, because SetPanels works on
 * that array alone. The pointer handlers record which pointer fires and where; Update raises the
 * aiming events from that state, and OnPointerUp raises the closing one.
 */
#include "hud/GameUI.h"

#include "hud/GameUIBottomPanel.h"
#include "hud/GameUIGunPanel.h"
#include "hud/GameUILeftBottomPanel.h"
#include "hud/GameUIResultPanel.h"
#include "hud/GameUIRightBottomPanel.h"
#include "hud/GameUITopPanel.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/input/IInput.h"
#include "platform/ui/InteractionGroup.h"
#include "platform/ui/Label.h"

namespace gb {

namespace {

// An unset panel gives an empty Ref, which Show later skips.
template <class T>
Ref<GameObject> ObjectOf(const Ref<T>& panel) {
  return panel ? Ref<GameObject>(&panel->gameObject()) : Ref<GameObject>();
}

}  // namespace

void GameUI::Awake() {
  // Index i belongs to flag 2^i.
  panels = {ObjectOf(gunPanel),        miniMapPanel,
            infoBannerPanel,           messagePanel,
            ObjectOf(leftBottomPanel), ObjectOf(rightBottomPanel),
            ObjectOf(topPanel),        ObjectOf(bottomPanel),
            ObjectOf(resultPanel)};
}

void GameUI::Start() {
  if (gunPanel) {
    gunSwitchHandle_ = gunPanel->gunSwitchAction.Add([this](int index) { GunSwitchAction(index); });
    gunReplaceHandle_ = gunPanel->gunReplaceAction.Add([this](int index) { GunReplaceAction(index); });
  }
  if (bottomPanel) bottomPanel->SetReloadProgress(0.0f, true);
}

void GameUI::OnDestroy() {
  // Both listeners capture this, so they must be gone before the HUD is, or the panel would call
  // into a destroyed object.
  if (gunPanel) {
    gunPanel->gunSwitchAction.Remove(gunSwitchHandle_);
    gunPanel->gunReplaceAction.Remove(gunReplaceHandle_);
  }
}

void GameUI::Update() {
  const float dt = client().time().DeltaTime();
  // The timer is above 0 only during a countdown, so the hide happens once, in the frame that
  // reaches 0.
  if (infoTimer_ > 0.0f) {
    infoTimer_ -= dt;
    if (infoTimer_ <= 0.0f) Show(infoBannerPanel, false);
  }
  if (messageTimer_ > 0.0f) {
    messageTimer_ -= dt;
    if (messageTimer_ <= 0.0f) Show(messagePanel, false);
  }
  if (mouseFire_ && clickFireAction.HasListeners()) {
    // A finger held still sends no drag, so its last recorded position is raised again.
    const Vec2 p = firePointer_ == kMousePointerId ? IInput::Of(client()).PointerPosition() : firePosition_;
    clickFireAction.Raise(Vec3(p.x, p.y, 0.0f), false);
  }
}

void GameUI::OnPointerDown(const PointerEventData& event) {
  if (event.button != PointerButton::Left) return;
  // A later press takes the firing over; the earlier pointer's drags and release then no longer
  // match.
  mouseFire_ = true;
  firePointer_ = event.pointerId;
  firePosition_ = event.position;
}

void GameUI::OnDrag(const PointerEventData& event) {
  if (mouseFire_ && event.pointerId == firePointer_) firePosition_ = event.position;
}

void GameUI::OnPointerUp(const PointerEventData& event) {
  if (event.button != PointerButton::Left) return;
  // Another finger lifted while the firing one stays down changes nothing.
  if (!mouseFire_ || event.pointerId != firePointer_) return;
  // Cleared before the raise, so a listener that asks MouseFire already sees the release.
  mouseFire_ = false;
  if (clickFireAction.HasListeners()) clickFireAction.Raise(Vec3(0.0f), true);
}

void GameUI::DisableUI() {
  if (gameGroup) gameGroup->interactable = false;
}

void GameUI::EnableUI() {
  if (gameGroup) gameGroup->interactable = true;
}

void GameUI::MiniMapToggle(bool toggle_on) { miniMapToggleAction.Raise(toggle_on); }
void GameUI::GunSwitchAction(int index) { gunSwitchAction.Raise(index); }
void GameUI::GunReplaceAction(int index) { gunReplaceAction.Raise(index); }

void GameUI::ShowInfo(const std::string& msg, float duration) {
  Show(infoBannerPanel, true);
  if (infoBannerText) infoBannerText->SetText(msg);
  // Replaces the time left instead of adding to it.
  infoTimer_ = duration;
}

void GameUI::ShowMessage(const std::string& msg, float duration) {
  Show(messagePanel, true);
  if (messageText) messageText->SetText(msg);
  messageTimer_ = duration;
}

void GameUI::ShowPanel(int panel) { SetPanels(panel, true); }
void GameUI::HidePanel(int panel) { SetPanels(panel, false); }

void GameUI::SetPanels(int panel, bool show) {
  // A value of 5 has bits 0 and 2 set, so it switches the weapon panel and the info banner.
  for (int i = 0; i < Count; ++i) {
    if ((panel & (1 << i)) != 0) Show(panels[static_cast<std::size_t>(i)], show);
  }
}

void GameUI::Show(const Ref<GameObject>& panel, bool show) {
  if (panel) panel->SetActive(show);
}

EventHandle GameUI::AddNextMatchListener(std::function<void()> listener) {
  return nextMatchAction_.Add(std::move(listener));
}

void GameUI::RemoveNextMatchListener(EventHandle handle) { nextMatchAction_.Remove(handle); }

void GameUI::NextMatchClicked() { nextMatchAction_.Raise(); }

}  // namespace gb
