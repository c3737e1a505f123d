/*
 * Translates keyboard, mouse wheel and gamepad input into the game's virtual buttons, aim axes,
 * weapon highlight and map toggle on each Update. The on-screen sticks start as showTouchControls
 * says and appear once a touch is seen. UI parts are reached through pointers that may be null,
 * and an action whose part is absent is skipped.
 */
#include "hud/DesktopControls.h"

#include "characters/GameInput.h"
#include "data/MathExt.h"
#include "hud/GameUI.h"
#include "hud/GameUIGunPanel.h"
#include "hud/GameUIGunPanelItem.h"
#include "hud/GameUILeftBottomPanel.h"
#include "hud/GameUIRightBottomPanel.h"
#include "hud/KeyBindings.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/input/IInput.h"
#include "platform/ui/Toggle.h"

namespace gb {
namespace {

using VirtualButton = GameInput::InputButton;

// PadButton::Count stands for "no second button" and is filtered out before the input is asked
// about it.
bool Pressed(const IInput& in, Key key, PadButton a, PadButton b = PadButton::Count) {
  return in.GetKeyDown(key) || in.GetPadButtonDown(a) || (b != PadButton::Count && in.GetPadButtonDown(b));
}

}  // namespace

void DesktopControls::Start() { ShowTouchControls(showTouchControls); }

void DesktopControls::ShowTouchControls(bool show) {
  touchShown_ = show;
  if (!gameUI) return;
  if (gameUI->leftBottomPanel && gameUI->leftBottomPanel->moveStick) {
    gameUI->leftBottomPanel->moveStick->SetActive(show);
  }
  if (gameUI->rightBottomPanel && gameUI->rightBottomPanel->shootStick) {
    gameUI->rightBottomPanel->shootStick->SetActive(show);
  }
}

void DesktopControls::Update() {
  const IInput& in = IInput::Of(client());
  // touchShown_ keeps this from running again on every frame while a finger is down.
  if (!touchShown_ && !in.Touches().empty()) ShowTouchControls(true);
  UpdateButtons();
  UpdateAimStick();
}

void DesktopControls::UpdateButtons() {
  const IInput& in = IInput::Of(client());
  GameInput& input = GameInput::Of(client());
  // The keyboard's keys are the player's bindings (the settings); the pad's are fixed.
  const KeyBindings& keys = KeyBindings::Of(client());
  if (Pressed(in, keys.Get(KeyBindings::Roll), PadButton::South, PadButton::LeftTrigger))
    input.SetButtonClick(VirtualButton::Roll);
  if (Pressed(in, keys.Get(KeyBindings::Reload), PadButton::West)) input.SetButtonClick(VirtualButton::Reload);
  if (Pressed(in, keys.Get(KeyBindings::FirstAid), PadButton::North)) input.SetButtonClick(VirtualButton::FirstAid);
  if (in.GetPadButtonDown(PadButton::RightShoulder) || in.WheelDelta() < 0.0f) CycleWeapon(1);
  if (in.GetPadButtonDown(PadButton::LeftShoulder) || in.WheelDelta() > 0.0f) CycleWeapon(-1);
  if (miniMapToggle && (in.GetKeyDown(keys.Get(KeyBindings::BigMap)) || in.GetPadButtonDown(PadButton::Back))) {
    miniMapToggle->SetIsOn(!miniMapToggle->IsOn());
  }
}

void DesktopControls::UpdateAimStick() {
  const IInput& in = IInput::Of(client());
  const float x = in.GetAxis("AimHorizontal");
  const float y = in.GetAxis("AimVertical");
  const bool pushed = !MathExt::AlmostZero(x, 1e-6f) || !MathExt::AlmostZero(y, 1e-6f);
  // Written only while the pad's stick is pushed and once when it comes back, so the
  // on-screen stick and the pointer keep the aim the rest of the time.
  if (!pushed && !aimStickActive_) return;
  // On the frame of release pushed is false but the flag was still true, so the near-zero axes are
  // written once; the next frame returns above.
  aimStickActive_ = pushed;
  GameInput& input = GameInput::Of(client());
  input.SetAxis(GameInput::InputAxis::AimX, x);
  input.SetAxis(GameInput::InputAxis::AimY, y);
}

void DesktopControls::CycleWeapon(int step) {
  if (!gameUI || !gameUI->gunPanel) return;
  GameUIGunPanel& panel = *gameUI->gunPanel;
  const int count = static_cast<int>(panel.gunItems.size());
  if (count == 0) return;
  // A negative index counts as entry 0, so a forward step then tries entry 1 first.
  const int from = panel.HighlightedItem() < 0 ? 0 : panel.HighlightedItem();
  // k stays below count, so the starting entry is not tried again, and a panel with one entry
  // keeps its highlight.
  for (int k = 1; k < count; ++k) {
    // C++ gives a negative remainder for a negative operand, hence the added count: from 0 with
    // step -1 and 4 entries, -1 % 4 is -1, plus 4 is 3, so the search wraps to the last entry.
    const int i = ((from + step * k) % count + count) % count;
    GameUIGunPanelItem* item = panel.Item(i);
    // Hidden entries are empty slots.
    if (item != nullptr && item->gameObject().ActiveSelf()) {
      panel.SetItemHighlight(i);
      return;
    }
  }
}

}  // namespace gb
