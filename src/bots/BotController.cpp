#include "bots/BotController.h"

#include "characters/GameInput.h"
#include "hud/GameUI.h"
#include "hud/GameUIGunPanel.h"
#include "hud/GameUIGunPanelItem.h"
#include "hud/GameUIResultPanel.h"
#include "match/GameRoomLogic.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/nav/NavMesh.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"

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
  // The listener stays with the client's scene manager, which outlives the controller;
  // the handle turns null if the controller goes first.
  Ref<BotController> ref(controller);
  client.scenes().sceneLoaded.Add([ref](Scene&) {
    if (ref) ref->sceneChanged_ = true;
  });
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
  // Looked up once a scene (the match controller lives as long as its scene); a scene's
  // address may be reused by the next, so a load starts afresh.
  if (sceneChanged_) {
    sceneChanged_ = false;
    logic_ = Ref<GameRoomLogic>(scene.FindComponent<GameRoomLogic>());
    perception_.Reset();
    navigator_.SetMesh(nullptr);
    matchScene_ = nullptr;
  }
  if (GameRoomLogic* logic = logic_.get(); logic != nullptr && !logic->IsDestroyed()) {
    InMatch(scene, *logic);
    return;
  }
  resultShownAt_ = -1.0;
  Release();
}

void BotController::InMatch(Scene& scene, GameRoomLogic& logic) {
  const double now = client().time().GameTime();
  if (matchScene_ == nullptr) {
    // A new match: forget the last one's result and cool-downs.
    matchScene_ = &scene;
    resultShownAt_ = -1.0;
    rollPressedAt_ = firstAidPressedAt_ = -100.0;
  }
  perception_.Fill(logic, view_);
  // The action panel greys its buttons out for a moment after a press; a click made this
  // frame shows there only in the next, so the press itself counts until then.
  view_.rollReady = view_.rollReady && now - rollPressedAt_ > 0.1;
  view_.firstAidReady = view_.firstAidReady && now - firstAidPressedAt_ > 0.1;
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
  TapWeaponPanel(cmd, logic);
}

// A tap on a slot's entry switches to it; a tap on its replace button swaps the weapon
// stood on into it.
void BotController::TapWeaponPanel(const BotCommand& cmd, GameRoomLogic& logic) {
  GameUI* hud = logic.links.gameUI.get();
  GameUIGunPanel* panel = hud != nullptr ? hud->gunPanel.get() : nullptr;
  if (panel == nullptr) return;
  if (cmd.switchSlot >= 0) {
    GameUIGunPanelItem* item = panel->Item(cmd.switchSlot);
    if (item != nullptr && item->itemToggle && !item->itemToggle->IsOn()) item->itemToggle->Click();
  }
  if (cmd.replaceSlot >= 0) {
    GameUIGunPanelItem* item = panel->Item(cmd.replaceSlot);
    if (item != nullptr && item->replaceButton && item->replaceButton->gameObject().ActiveInHierarchy()) {
      item->replaceButton->Click();
    }
  }
}

void BotController::Release() {
  if (released_) return;
  GameInput::Of(client()).ReleaseAll();
  released_ = true;
}

void BotController::WatchResult(GameRoomLogic& logic) {
  GameUI* hud = logic.links.gameUI.get();
  if (resultShownAt_ >= 0.0 || hud == nullptr || !hud->resultPanel) return;
  if (hud->resultPanel->gameObject().ActiveInHierarchy()) resultShownAt_ = client().time().GameTime();
}

void BotController::PressNextMatch(GameRoomLogic& logic) {
  GameUI* hud = logic.links.gameUI.get();
  if (!nextMatch || resultShownAt_ < 0.0 || hud == nullptr || !hud->resultPanel) return;
  if (client().time().GameTime() - resultShownAt_ < nextMatchDelay) return;
  // A click as the panel's own button takes it: nothing happens while it is not usable.
  if (hud->resultPanel->nextMatchButton) hud->resultPanel->nextMatchButton->Click();
}

}  // namespace gb
