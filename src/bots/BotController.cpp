#include "bots/BotController.h"

#include "characters/Actor.h"
#include "characters/GameInput.h"
#include "common/ConstData.h"
#include "hud/GameUI.h"
#include "hud/GameUIResultPanel.h"
#include "match/GameRoomLogic.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/nav/NavMesh.h"
#include "platform/ui/Button.h"

namespace gb {
namespace {

using Axis = GameInput::InputAxis;
using Button_ = GameInput::InputButton;

struct BotControllerSlot {
  Ref<BotController> controller;
};

}  // namespace

BotController::BotController(const BotTraits& traits, std::uint64_t seed) : brain_(traits, seed) {}

BotController& BotController::Attach(Client& client, const BotTraits& traits, std::uint64_t seed) {
  BotControllerSlot& slot = client.Get<BotControllerSlot>();
  if (BotController* existing = slot.controller.get(); existing != nullptr && !existing->IsDestroyed()) {
    return *existing;
  }
  // The input first: its Update opens the frame's click collection before ours runs.
  GameInput::CreateInstance(client);
  GameObject* object = client.scenes().Persistent().CreateObject("BotController");
  auto* controller = object->AddComponent<BotController>(traits, seed);
  slot.controller = controller;
  return *controller;
}

BotController* BotController::Of(Client& client) {
  BotControllerSlot* slot = client.Find<BotControllerSlot>();
  return slot != nullptr ? slot->controller.get() : nullptr;
}

void BotController::Update() {
  if (!driving) {
    Release();
    return;
  }
  Scene& scene = client().scene();
  if (GameRoomLogic* logic = scene.FindComponent<GameRoomLogic>()) {
    InMatch(scene, *logic);
    return;
  }
  matchScene_ = nullptr;
  resultShownAt_ = -1.0;
  Release();
}

void BotController::InMatch(Scene& scene, GameRoomLogic& logic) {
  const double now = client().time().GameTime();
  if (matchScene_ != &scene) {
    // A new match: forget the last one's result and cool-downs.
    matchScene_ = &scene;
    resultShownAt_ = -1.0;
    rollPressedAt_ = firstAidPressedAt_ = -100.0;
  }
  perception_.Fill(scene, view_);
  Actor* self = logic.localPlayer.get();
  const float roll_cool_down = self != nullptr ? self->rollCoolDownDuration : 2.0f;
  // A person sees the action buttons greyed out while their cool-downs run.
  view_.rollReady = now - rollPressedAt_ > roll_cool_down;
  view_.firstAidReady = now - firstAidPressedAt_ > ConstData::FirstAidCoolDown;
  navigator_.SetMesh(scene.Find<NavMesh>());
  command_ = brain_.Think(view_, navigator_);
  Apply(command_, logic);
  WatchResult(logic);
  PressNextMatch(logic);
}

void BotController::Apply(const BotCommand& cmd, GameRoomLogic& logic) {
  GameInput& input = GameInput::Of(client());
  const double now = client().time().GameTime();
  input.SetAxis(Axis::MoveX, cmd.move.x);
  input.SetAxis(Axis::MoveY, cmd.move.y);
  input.SetAxis(Axis::AimX, cmd.aim.x);
  input.SetAxis(Axis::AimY, cmd.aim.y);
  released_ = false;
  if (cmd.roll) {
    input.SetButtonClick(Button_::Roll);
    rollPressedAt_ = now;
  }
  if (cmd.reload) input.SetButtonClick(Button_::Reload);
  if (cmd.firstAid) {
    input.SetButtonClick(Button_::FirstAid);
    firstAidPressedAt_ = now;
  }
}

void BotController::Release() {
  if (released_) return;
  GameInput::Of(client()).ReleaseAll();
  released_ = true;
}

void BotController::WatchResult(GameRoomLogic& logic) {
  GameUI* hud = logic.gameUI.get();
  if (resultShownAt_ >= 0.0 || hud == nullptr || !hud->resultPanel) return;
  if (hud->resultPanel->gameObject().ActiveInHierarchy()) resultShownAt_ = client().time().GameTime();
}

void BotController::PressNextMatch(GameRoomLogic& logic) {
  GameUI* hud = logic.gameUI.get();
  if (!nextMatch || resultShownAt_ < 0.0 || hud == nullptr || !hud->resultPanel) return;
  if (client().time().GameTime() - resultShownAt_ < nextMatchDelay) return;
  // A click as the panel's own button takes it: nothing happens while it is not usable.
  if (hud->resultPanel->nextMatchButton) hud->resultPanel->nextMatchButton->Click();
}

}  // namespace gb
