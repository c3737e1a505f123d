#pragma once
// GameUIGunPanelItem: one weapon slot of the weapon panel: the slot's toggle (the
// entries' toggles form one exclusive group), the weapon's icon, its ammunition as
// clip/reserve, and the replace button that shows while the player stands on a weapon
// he has no free slot for.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class Button;
class Image;
class Label;
class Toggle;

class GameUIGunPanelItem : public Component {
 public:
  Ref<Toggle> itemToggle;
  Ref<Image> itemIcon;
  Ref<Label> ammoText;
  Ref<Button> replaceButton;  // may be absent

  // "{ammo_remain}/{max_ammo}": the caller passes clip and reserve.
  void SetAmmo(int ammo_remain, int max_ammo);
  // The sprite "Icons/" + the weapon's resource name, at its own size.
  void SetIcon(int weapon_id);
  void ShowHideReplaceButton(bool show);
};

}  // namespace gb
