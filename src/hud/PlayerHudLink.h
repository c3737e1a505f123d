#pragma once
// PlayerHudLink: ties the local player control to the HUD, from above both. The control
// announces each character it makes (PlayerLogic::characterMade); the link then shows that
// character on the HUD (guns taken, hit points, ammunition, reload progress, first-aid
// kits, the replace button while it stands on a weapon) and passes the HUD's gun choices
// and pointer firing back to it. The control gets the HUD's action cool-downs as well.
// The scene builders connect the two; the control itself never names a HUD class.
namespace gb {

class GameUI;
class Player;
class PlayerLogic;

class PlayerHudLink {
 public:
  // Call once per control, before its InitPlayer.
  static void Connect(PlayerLogic& control, GameUI& hud);

 private:
  static void ShowCharacter(GameUI& hud, Player& player);
  static void TakeHudActions(GameUI& hud, PlayerLogic& control, Player& player);
};

}  // namespace gb
