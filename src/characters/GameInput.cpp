#include "characters/GameInput.h"

#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace gb {
namespace {

// The client's one GameInput object, so reads never search the scene.
struct GameInputInstance {
  Ref<GameInput> instance;
};

}  // namespace

GameInput& GameInput::CreateInstance(Client& client) {
  GameInputInstance& slot = client.Get<GameInputInstance>();
  if (GameInput* existing = slot.instance.get(); existing != nullptr && !existing->IsDestroyed()) {
    return *existing;
  }
  // In the persistent scene: it survives scene changes, and its Update runs before every
  // update of the active scene, where the HUD, the controls and the characters live.
  GameObject* object = client.scenes().Persistent().CreateObject("GameInput");
  auto* input = object->AddComponent<GameInput>();
  slot.instance = input;
  return *input;
}

GameInput& GameInput::Of(Client& client) { return CreateInstance(client); }

void GameInput::SetButtonClick(InputButton input_button) {
  (useLateButton_ ? lateButtons_ : buttons_)[Index(input_button)] = true;
}

void GameInput::ReleaseAll() {
  axis_.fill(0.0f);
  buttons_.fill(false);
  lateButtons_.fill(false);
}

void GameInput::Update() { useLateButton_ = true; }

void GameInput::LateUpdate() {
  useLateButton_ = false;
  buttons_ = lateButtons_;
  lateButtons_.fill(false);
}

}  // namespace gb
