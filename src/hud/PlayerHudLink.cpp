#include "hud/PlayerHudLink.h"

#include "characters/Actor.h"
#include "characters/Player.h"
#include "characters/PlayerLogic.h"
#include "hud/GameUI.h"
#include "hud/GameUIBottomPanel.h"
#include "hud/GameUIGunPanel.h"
#include "hud/GameUIGunPanelItem.h"
#include "hud/GameUIRightBottomPanel.h"
#include "platform/engine/Ref.h"

namespace gb {

void PlayerHudLink::Connect(PlayerLogic& control, GameUI& hud) {
  control.actionButtons = Ref<ActionCoolDowns>(hud.rightBottomPanel.get());
  Ref<GameUI> ui(&hud);
  Ref<PlayerLogic> self(&control);
  control.characterMade.Add([ui, self](Player& player) {
    if (!ui || !self) return;
    ShowCharacter(*ui, player);
    TakeHudActions(*ui, *self, player);
  });
}

// Bound before the character's first frame: the first-aid count its Actor raises on start
// and the default gun its Player takes on start reach the HUD.
void PlayerHudLink::ShowCharacter(GameUI& hud, Player& player) {
  // Entry 0 stays for the default gun; the others show as guns are taken.
  if (hud.gunPanel) {
    hud.gunPanel->ShowHideItem(1, false);
    hud.gunPanel->ShowHideItem(2, false);
  }
  Actor& actor = *player.actor;
  Ref<GameUI> ui(&hud);
  actor.GetNewGunDelegate.Add([ui](int index, int gun_id) {
    if (!ui || !ui->gunPanel) return;
    GameUIGunPanel& panel = *ui->gunPanel;
    panel.ShowHideItem(index, true);
    panel.SetIcon(index, gun_id);
    panel.SetItemHighlight(index);
  });
  actor.HPChangeDelegate.Add([ui](float hp, float max_hp) {
    if (ui && ui->bottomPanel) ui->bottomPanel->SetHP(hp, max_hp);
  });
  actor.AmmoChangeDelegate.Add([ui](int index, int clip_remain, int ammo_remain) {
    if (!ui || !ui->gunPanel) return;
    if (GameUIGunPanelItem* item = ui->gunPanel->Item(index)) item->SetAmmo(clip_remain, ammo_remain);
  });
  actor.GunReloadProgressDelegate.Add([ui](float percent, bool finished) {
    if (ui && ui->bottomPanel) ui->bottomPanel->SetReloadProgress(percent, finished);
  });
  actor.FirstAidChangeDelegate.Add([ui](int first_aid) {
    if (ui && ui->rightBottomPanel) ui->rightBottomPanel->SetFirstAidCount(first_aid);
  });
  player.stepOnOffWeaponAction.Add([ui](int, bool on_off) {
    if (ui && ui->gunPanel) ui->gunPanel->ShowHideReplaceButton(on_off);
  });
}

// The handlers hold weak references: once the character or the control is gone, the HUD's
// choices reach nothing, as when the control took its handlers off on its way out.
void PlayerHudLink::TakeHudActions(GameUI& hud, PlayerLogic& control, Player& player) {
  Ref<Player> target(&player);
  Ref<PlayerLogic> self(&control);
  hud.gunSwitchAction.Add([target, self](int slot) {
    if (target && self) target->SwitchGun(slot);
  });
  hud.gunReplaceAction.Add([target, self](int slot) {
    if (target && self) target->ReplaceGun(slot);
  });
  hud.clickFireAction.Add([self](Vec3 mouse_pos, bool reset) {
    if (self) self->ClickFireAction(mouse_pos, reset);
  });
}

}  // namespace gb
