#pragma once
// GameUIGunPanel: one entry per weapon slot (GameUIGunPanelItem). Turning an entry's toggle
// on (a click, the number key 1, 2, 3 ... of the top row, or SetItemHighlight) raises
// gunSwitchAction with its slot; an entry's replace button raises gunReplaceAction. The
// panel only shows and forwards: GameUI relays both events to the local player.
#include <vector>

#include "common/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class GameUIGunPanelItem;

class GameUIGunPanel : public Component {
 public:
  Event<int> gunSwitchAction;
  Event<int> gunReplaceAction;
  // Index = slot index.
  std::vector<Ref<GameUIGunPanelItem>> gunItems;

  GameUIGunPanelItem* Item(int index) const;
  void ShowHideItem(int index, bool show);
  void SetIcon(int index, int weapon_id);
  // Entries 1 and up; entry 0 (the default weapon's slot) never shows one.
  void ShowHideReplaceButton(bool show);
  void SetItemHighlight(int index);
  // The slot whose toggle is on, or -1.
  int HighlightedItem() const;

  void GunSwitchToggle(bool toggle_on);
  void GunReplaceButtonClick(int index);

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct Wiring {
    EventHandle toggle = 0;
    EventHandle replace = 0;
  };
  std::vector<Wiring> wiring_;
};

}  // namespace gb
