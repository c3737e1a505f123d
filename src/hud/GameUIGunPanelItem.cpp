/*
 * Shows one slot's ammunition, icon and replace button, skipping a widget that is not set.
 */
#include "hud/GameUIGunPanelItem.h"

#include <fmt/format.h>

#include "common/Log.h"
#include "data/CoreDataManager.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Sprite.h"

namespace gb {

void GameUIGunPanelItem::SetAmmo(int ammo_remain, int max_ammo) {
  if (ammoText) ammoText->SetText(fmt::format("{}/{}", ammo_remain, max_ammo));
}

void GameUIGunPanelItem::SetIcon(int weapon_id) {
  // The id leads to a resource name and that to a sprite; if either is not found, the icon shown
  // before stays.
  std::optional<std::string> resource = CoreDataManager::Tables(client()).weaponPrefab.GetValue(weapon_id);
  if (!resource) return;  // the table has said which id it lacks
  std::shared_ptr<const Sprite> sprite = client().Get<SpriteLibrary>().Load("Icons/" + *resource);
  if (!sprite || !itemIcon) return;
  itemIcon->SetSprite(std::move(sprite));
  // Must follow SetSprite, since the size is taken from the sprite now set.
  itemIcon->SetNativeSize();
}

void GameUIGunPanelItem::ShowHideReplaceButton(bool show) {
  if (replaceButton) replaceButton->gameObject().SetActive(show);
}

}  // namespace gb
