#pragma once
// GameUIRightBottomPanel: the action buttons. Roll, reload and first aid register clicks
// of the virtual buttons (GameInput), which the local player control picks up. Roll and
// first aid show a shrinking cool-down overlay and are disabled while it runs; the
// first-aid button shows the kits left and is disabled without one. The control asks
// RollCoolingDown / FirstAidCoolingDown before it acts and starts the cool-downs.
#include "characters/ActionCoolDowns.h"
#include "platform/engine/Ref.h"

namespace gb {

class Button;
class GameObject;
class Image;
class Label;

class GameUIRightBottomPanel : public ActionCoolDowns {
 public:
  // The on-screen aim stick's place; nothing here reads it.
  Ref<GameObject> shootStick;
  Ref<Button> rollButton;
  Ref<Image> rollCoolDownImage;
  Ref<Button> firstAidButton;
  Ref<Label> firstAidText;
  Ref<Image> firstAidCoolDownImage;

  bool RollCoolingDown() const override { return rollCoolDownTimer > 0.0f; }
  bool FirstAidCoolingDown() const override { return firstAidCoolDownTimer > 0.0f; }

  void ReloadClicked();
  void RollClicked();
  void FirstAidClicked();
  void RollStartCoolDown(float duration) override;
  void FirstAidCoolDown(float duration) override;
  // Also sets the first-aid button interactable exactly when count > 0, at once, even
  // during a cool-down.
  void SetFirstAidCount(int count);

  void Start() override;
  void Update() override;

 private:
  struct CoolDown {
    float* timer;
    float* duration;
    Ref<Button>* button;
    Ref<Image>* overlay;
  };
  static void Begin(const CoolDown& c, float duration);
  static void Tick(const CoolDown& c, float dt);
  CoolDown Roll() { return {&rollCoolDownTimer, &rollCoolDownDuration, &rollButton, &rollCoolDownImage}; }
  CoolDown FirstAid() {
    return {&firstAidCoolDownTimer, &firstAidCoolDownDuration, &firstAidButton, &firstAidCoolDownImage};
  }

  float rollCoolDownTimer = 0.0f;
  float rollCoolDownDuration = 0.0f;
  float firstAidCoolDownTimer = 0.0f;
  float firstAidCoolDownDuration = 0.0f;
};

}  // namespace gb
