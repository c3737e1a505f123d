#include "app/client/MenuPilot.h"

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
  MainUI* menu = scene.Name() == MainLogic::kSceneName ? scene.FindComponent<MainUI>(true) : nullptr;
  if (menu == nullptr || !menu->loginButton || !menu->loginButton->IsInteractable()) {
    wait_ = loginPause;
    return;
  }
  if ((wait_ -= delta_time) > 0.0f) return;
  // The menu tried its server for as long as the rule allows: pressing again would only
  // repeat the failure; whoever runs this client reads why from the menu.
  if (MainLogic::Shared(client).gaveUp) return;
  if (!nickname_.empty() && menu->loginNickname) menu->loginNickname->SetText(nickname_);
  Press(client, menu->loginButton->gameObject());
  // A refused name leaves the menu usable: try again after a longer pause.
  wait_ = loginPause * 6.0f;
}

}  // namespace gb
