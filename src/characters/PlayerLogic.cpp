#include "characters/PlayerLogic.h"

#include "characters/ActionCoolDowns.h"
#include "characters/Actor.h"
#include "characters/GameInput.h"
#include "characters/Player.h"
#include "common/ConstData.h"
#include "common/Log.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetClient.h"
#include "platform/render/Camera.h"
#include "platform/render/Ray.h"

namespace gb {

bool PlayerLogic::InitPlayer(const Vec3& position) {
  const int skin = skinId > 0 ? skinId : client().random().Range(1, ConstData::SkinCount + 1);
  // The character's creation steps (registration, the create event, the skin) run inside.
  GameObject* character =
      client().Get<NetClient>().Instantiate(ConstData::PlayerResource, position, kIdentityRotation, 0, NetValues{skin});
  Actor* actor = character != nullptr ? character->GetComponent<Actor>() : nullptr;
  if (actor == nullptr) {
    log::Error("The local character ({0}) could not be created", ConstData::PlayerResource);
    return false;
  }
  AdoptPlayer(*actor, false);
  return true;
}

void PlayerLogic::AdoptPlayer(Actor& actor, bool armed) {
  player = actor.gameObject().AddComponent<Player>();
  player->takeDefaultGun = !armed;
  characterMade.Raise(*player);
}

void PlayerLogic::OnDestroy() {
  // A pointer still held when the scene goes would leave the aim axes set, and the next
  // scene's character firing on its own: its release never arrives.
  if (pointerAiming_) {
    GameInput& input = GameInput::Of(client());
    input.SetAxis(GameInput::InputAxis::AimX, 0.0f);
    input.SetAxis(GameInput::InputAxis::AimY, 0.0f);
    pointerAiming_ = false;
  }
}

void PlayerLogic::Update() {
  const GameInput& input = GameInput::Of(client());
  if (input.IsButtonClick(GameInput::InputButton::Roll)) RollAction();
  if (input.IsButtonClick(GameInput::InputButton::Reload)) ReloadAction();
  if (input.IsButtonClick(GameInput::InputButton::FirstAid)) FirstAidAction();
}

void PlayerLogic::RollAction() {
  if (!player || player->actor == nullptr || player->actor->Died()) return;
  ActionCoolDowns* actions = actionButtons.get();
  if (actions != nullptr && actions->RollCoolingDown()) return;
  // The cool-down runs from the start of the roll; a refused roll starts none.
  if (player->Roll() && actions != nullptr) actions->RollStartCoolDown(player->actor->rollCoolDownDuration);
}

void PlayerLogic::ReloadAction() {
  if (player && player->actor != nullptr) player->actor->Reload();
}

void PlayerLogic::FirstAidAction() {
  if (!player || player->actor == nullptr || player->actor->Died()) return;
  ActionCoolDowns* actions = actionButtons.get();
  if (actions != nullptr && actions->FirstAidCoolingDown()) return;
  if (player->actor->FirstAid() && actions != nullptr) actions->FirstAidCoolDown(ConstData::FirstAidCoolDown);
}

void PlayerLogic::ClickFireAction(const Vec3& mouse_pos, bool reset_to_zero) {
  if (!player) return;
  GameInput& input = GameInput::Of(client());
  Vec3 d(0.0f);
  if (!reset_to_zero && playerCamera) {
    const Ray ray = playerCamera->ScreenPointToRay(mouse_pos);
    const Plane plane(Vec3(0.0f, 1.0f, 0.0f), Vec3(0.0f, kAimPlaneHeight, 0.0f));
    // The camera looks down onto the plane, so in play the ray meets it; the distance is
    // taken whatever the test says.
    float enter = 0.0f;
    plane.Raycast(ray, enter);
    d = ray.GetPoint(enter) - player->transform().Position();
    d.y = 0.0f;
    // Over the character the direction is zero: the character stops aiming, and firing.
    const float length = glm::length(d);
    d = length > kOverCharacter ? d / length : Vec3(0.0f);
  }
  input.SetAxis(GameInput::InputAxis::AimX, d.x);
  input.SetAxis(GameInput::InputAxis::AimY, d.z);
  pointerAiming_ = !reset_to_zero;
}

}  // namespace gb
