#pragma once
// PlayerLogic: the local player's control of the local character. The scene builder
// (prepare room, match) adds one to the controller's object, hands it the player camera
// and connects it to the HUD (PlayerHudLink); the scene controller calls InitPlayer with
// a start position. InitPlayer creates the character for the whole room, gives it its
// controller (Player) and announces it (characterMade), so the HUD shows it and sends it
// the weapon choices and pointer firing. Every frame it turns the one-frame virtual
// buttons into roll, reload and first aid, held back by the cool-downs the HUD's action
// buttons keep (actionButtons).
//
// Decided here: pointer firing is bound (a press held on the HUD's background aims at
// the level point under the pointer and fires); roll and first aid are refused once the
// local character is dead.
#include "common/Event.h"
#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class ActionCoolDowns;
class Actor;
class Camera;
class Player;

class PlayerLogic : public Component {
 public:
  // The height of the plane pointer aiming looks for the pointed-at point on.
  static constexpr float kAimPlaneHeight = 1.1f;
  // A pointed-at point this close to the character (in units) counts as the character
  // itself: screen rounding must not turn "on the character" into a random direction.
  static constexpr float kOverCharacter = 0.01f;

  // The roll and first-aid cool-downs; without them the actions are never held back.
  Ref<ActionCoolDowns> actionButtons;
  Ref<Player> player;
  Ref<Camera> playerCamera;
  // The skin of the character InitPlayer makes; 0 draws one at random from 1..6.
  int skinId = 0;

  // Raised by InitPlayer once the character has its controller, before the character's
  // first frame, so listeners see the events its Actor and Player raise on start.
  Event<Player&> characterMade;

  // Creates and announces the local character. False when it could not be created (the
  // reason is logged); nothing is wired then.
  bool InitPlayer(const Vec3& position);
  // Takes a local character that already exists in the room (made by this player's
  // process before it started again): gives it its controller and announces it as
  // InitPlayer does a new one. `armed`: it holds its guns already (no default gun).
  void AdoptPlayer(Actor& actor, bool armed);
  // Pointer aiming: the aim axes towards the level point under mouse_pos, or 0 on release.
  void ClickFireAction(const Vec3& mouse_pos, bool reset_to_zero);

  void Update() override;
  void OnDestroy() override;

 private:
  void RollAction();
  void ReloadAction();
  void FirstAidAction();

  // The aim axes hold a pointer aim of ours (the pointer is held on the level).
  bool pointerAiming_ = false;
};

}  // namespace gb
