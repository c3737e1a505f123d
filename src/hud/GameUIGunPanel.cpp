/*
 * Turns toggle changes, number keys and replace buttons into slot events. A number key only sets a
 * toggle; the event then comes from that toggle's change listener, so keys and clicks share the
 * path through GunSwitchToggle. wiring_ runs parallel to gunItems and holds the handles Start gets
 * and OnDestroy gives back, so the entries must keep their order in between.
 */
#include "hud/GameUIGunPanel.h"

#include "hud/GameUIGunPanelItem.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/input/IInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"

namespace gb {

// Gives null both for an index out of range and for an unset entry, so callers need one check.
GameUIGunPanelItem* GameUIGunPanel::Item(int index) const {
  if (index < 0 || index >= static_cast<int>(gunItems.size())) return nullptr;
  return gunItems[static_cast<std::size_t>(index)].get();
}

void GameUIGunPanel::Start() {
  // Unset entries get a record too, which keeps the indexes of both lists equal.
  wiring_.assign(gunItems.size(), Wiring{});
  for (std::size_t j = 0; j < gunItems.size(); ++j) {
    GameUIGunPanelItem* item = gunItems[j].get();
    if (item == nullptr) continue;
    if (item->itemToggle) {
      wiring_[j].toggle = item->itemToggle->onValueChanged.Add([this](bool on) { GunSwitchToggle(on); });
    }
    if (item->replaceButton) {
      const int slot = static_cast<int>(j);
      wiring_[j].replace = item->replaceButton->onClick.Add([this, slot] { GunReplaceButtonClick(slot); });
    }
    item->ShowHideReplaceButton(false);
  }
}

void GameUIGunPanel::OnDestroy() {
  // Without a prior Start, wiring_ is empty and nothing is removed.
  for (std::size_t j = 0; j < gunItems.size() && j < wiring_.size(); ++j) {
    GameUIGunPanelItem* item = gunItems[j].get();
    if (item == nullptr) continue;
    if (item->itemToggle) item->itemToggle->onValueChanged.Remove(wiring_[j].toggle);
    if (item->replaceButton) item->replaceButton->onClick.Remove(wiring_[j].replace);
  }
  wiring_.clear();
}

void GameUIGunPanel::Update() {
  const IInput& input = IInput::Of(client());
  // Key 3 picks slot 2. If several keys go down in one frame, the lowest number wins.
  for (int i = 0; i < static_cast<int>(gunItems.size()) && i < 9; ++i) {
    if (input.GetKeyDown(IInput::NumberKey(i + 1))) {
      SetItemHighlight(i);
      break;
    }
  }
}

void GameUIGunPanel::ShowHideItem(int index, bool show) {
  if (GameUIGunPanelItem* item = Item(index)) item->gameObject().SetActive(show);
}

void GameUIGunPanel::SetIcon(int index, int weapon_id) {
  if (GameUIGunPanelItem* item = Item(index)) item->SetIcon(weapon_id);
}

void GameUIGunPanel::ShowHideReplaceButton(bool show) {
  for (int i = 1; i < static_cast<int>(gunItems.size()); ++i) {
    if (GameUIGunPanelItem* item = Item(i)) item->ShowHideReplaceButton(show);
  }
}

void GameUIGunPanel::SetItemHighlight(int index) {
  GameUIGunPanelItem* item = Item(index);
  if (item != nullptr && item->itemToggle) item->itemToggle->SetIsOn(true);
}

int GameUIGunPanel::HighlightedItem() const {
  for (int i = 0; i < static_cast<int>(gunItems.size()); ++i) {
    GameUIGunPanelItem* item = Item(i);
    if (item != nullptr && item->itemToggle && item->itemToggle->IsOn()) return i;
  }
  return -1;
}

void GameUIGunPanel::GunSwitchToggle(bool toggle_on) {
  // Switching from slot 0 to slot 2 also reports slot 0 turning off; that report is dropped so it
  // raises nothing. The listener is not told which toggle changed, hence the search for the one
  // that is on.
  if (!toggle_on) return;
  for (int i = 0; i < static_cast<int>(gunItems.size()); ++i) {
    GameUIGunPanelItem* item = Item(i);
    if (item != nullptr && item->itemToggle && item->itemToggle->IsOn()) gunSwitchAction.Raise(i);
  }
}

void GameUIGunPanel::GunReplaceButtonClick(int index) { gunReplaceAction.Raise(index); }

}  // namespace gb
