/*
 * Passes button clicks to GameInput and runs the cool-downs of roll and first aid. Both share
 * Begin and Tick, which work through a CoolDown: pointers to one action's timer, duration, button
 * and overlay, so writes land in this panel's own fields. The buttons start no cool-down
 * themselves; that takes a call to RollStartCoolDown or FirstAidCoolDown.
 */
#include "hud/GameUIRightBottomPanel.h"

#include <string>

#include "characters/GameInput.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace gb {

void GameUIRightBottomPanel::ReloadClicked() { GameInput::Of(client()).SetButtonClick(GameInput::InputButton::Reload); }
void GameUIRightBottomPanel::RollClicked() { GameInput::Of(client()).SetButtonClick(GameInput::InputButton::Roll); }
void GameUIRightBottomPanel::FirstAidClicked() {
  GameInput::Of(client()).SetButtonClick(GameInput::InputButton::FirstAid);
}

void GameUIRightBottomPanel::Start() {
  if (rollCoolDownImage) rollCoolDownImage->gameObject().SetActive(false);
  if (firstAidCoolDownImage) firstAidCoolDownImage->gameObject().SetActive(false);
}

void GameUIRightBottomPanel::Update() {
  const float dt = client().time().DeltaTime();
  Tick(Roll(), dt);
  Tick(FirstAid(), dt);
}

void GameUIRightBottomPanel::RollStartCoolDown(float duration) { Begin(Roll(), duration); }
void GameUIRightBottomPanel::FirstAidCoolDown(float duration) { Begin(FirstAid(), duration); }

// The duration is kept beside the timer because Tick needs their ratio. A call during a running
// cool-down starts it over at full length.
void GameUIRightBottomPanel::Begin(const CoolDown& c, float duration) {
  *c.timer = duration;
  *c.duration = duration;
  if (*c.button) (*c.button)->SetInteractable(false);
  if (Image* overlay = c.overlay->get()) {
    overlay->gameObject().SetActive(true);
    overlay->SetFillAmount(1.0f);
  }
}

void GameUIRightBottomPanel::Tick(const CoolDown& c, float dt) {
  // Idle cool-downs stop here, so the button is switched back on only once, in the frame the timer
  // runs out.
  if (*c.timer <= 0.0f) return;
  *c.timer -= dt;
  Image* overlay = c.overlay->get();
  if (*c.timer <= 0.0f) {
    if (*c.button) (*c.button)->SetInteractable(true);
    if (overlay != nullptr) overlay->gameObject().SetActive(false);
  } else if (overlay != nullptr) {
    // With 3 of 4 seconds left the overlay is filled to 0.75.
    overlay->SetFillAmount(*c.timer / *c.duration);
  }
}

void GameUIRightBottomPanel::SetFirstAidCount(int count) {
  if (firstAidText) firstAidText->SetText(std::to_string(count));
  if (firstAidButton) firstAidButton->SetInteractable(count > 0);
}

}  // namespace gb
