#include "app/client/MenuPilot.h"

#include "hud/GameUI.h"
#include "hud/GameUIResultPanel.h"
#include "lobby/MainLogic.h"
#include "lobby/MainUI.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/UiEventSystem.h"

namespace gb {

bool MenuPilot::Press(Client& client, GameObject& element) {
  auto* rect = element.GetComponent<RectTransform>();
  if (rect == nullptr || !element.ActiveInHierarchy()) return false;
  UiEventSystem& events = client.Get<UiEventSystem>();
  const Vec2 at = rect->ScreenRect().Center();
  if (events.Raycast(at) != &element) return false;
  events.PointerDown(at);
  events.PointerUp(at);
  return true;
}

void MenuPilot::Step(Client& client, float delta_time) {
  Scene& scene = client.scene();
  if (scene.Name() == MainLogic::kSceneName) {
    if (menuSeen_ != &scene) {
      menuSeen_ = &scene;
      loggedIn_ = false;
      wait_ = loginPause;
    }
    MainUI* menu = scene.FindComponent<MainUI>(true);
    if (menu == nullptr || !menu->loginButton || !menu->loginButton->IsInteractable()) {
      // Pressed and waiting; a lost connection makes the menu usable again: log in anew.
      if (loggedIn_) wait_ = loginPause;
      loggedIn_ = false;
      return;
    }
    if (loggedIn_ || (wait_ -= delta_time) > 0.0f) return;
    if (menu->NicknameShown()) menu->loginNickname->SetText(nickname_);
    loggedIn_ = Press(client, menu->loginButton->gameObject());
    return;
  }
  menuSeen_ = nullptr;
  GameUI* hud = scene.FindComponent<GameUI>(true);
  if (hud == nullptr || !hud->resultPanel || !hud->resultPanel->gameObject().ActiveInHierarchy()) {
    wait_ = resultPause;
    return;
  }
  if ((wait_ -= delta_time) > 0.0f) return;
  if (hud->resultPanel->nextMatchButton) Press(client, hud->resultPanel->nextMatchButton->gameObject());
  wait_ = resultPause;
}

}  // namespace gb
