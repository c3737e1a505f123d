#pragma once
// DesktopControls: the keys, mouse wheel and game pad of a desktop player, turned into the
// same virtual input and HUD actions the on-screen controls give, so everything past
// GameInput and the HUD is the same for every kind of player:
//   WASD / arrows / left stick   move (Player reads the engine axes itself)
//   right stick                  aims and fires (AimX/AimY while it is pushed)
//   mouse held on the level      aims at the point under it and fires (GameUI's pointer
//                                firing, bound by PlayerLogic)
//   Space, pad A, left trigger   roll           R, pad X   reload
//   Q, pad Y                     first aid      1 2 3      weapon slot (the weapon panel)
//   wheel, bumpers               next / previous weapon held
//   M, pad Back                  big map on / off (the minimap toggle)
// The on-screen sticks show on touch screens (from the first touch on) or when switched
// on; the action buttons always show, since they carry the cool-downs.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class GameUI;
class Toggle;

class DesktopControls : public Component {
 public:
  Ref<GameUI> gameUI;
  // The minimap toggle that M flips.
  Ref<Toggle> miniMapToggle;
  // Shows the on-screen sticks on any screen.
  bool showTouchControls = false;

  void ShowTouchControls(bool show);
  bool TouchControlsShown() const { return touchShown_; }
  // Highlights the next (+1) or previous (-1) weapon slot that is shown, wrapping around.
  void CycleWeapon(int step);

  void Start() override;
  void Update() override;

 private:
  void UpdateButtons();
  void UpdateAimStick();

  bool touchShown_ = false;
  bool aimStickActive_ = false;
};

}  // namespace gb
