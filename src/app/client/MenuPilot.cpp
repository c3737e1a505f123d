#include "app/client/MenuPilot.h"

#include <algorithm>
#include <string>

#include "common/Log.h"
#include "lobby/MainLogic.h"
#include "lobby/MainUI.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/UiEventSystem.h"

namespace gb {

bool MenuPilot::Press(Client& client, GameObject& element) {
  auto* rect = element.GetComponent<RectTransform>();
  if (rect == nullptr || !element.ActiveInHierarchy()) return false;
  UiEventSystem& events = client.Get<UiEventSystem>();
  const Vec2 at = rect->ScreenRect().Center();
  // Something covering the centre would take the click, so the press is given up.
  if (events.Raycast(at) != &element) return false;
  events.PointerDown(at);
  events.PointerUp(at);
  return true;
}

void MenuPilot::Step(Client& client, float delta_time) {
  Scene& scene = client.scene();
  MainUI* menu = scene.Name() == MainLogic::kSceneName ? scene.FindComponent<MainUI>(true) : nullptr;
  if (menu == nullptr || !menu->loginButton || !menu->loginButton->IsInteractable()) {
    wait_ = std::max(wait_, loginPause);
    // Past the menu: the last login got through, the next failure starts the waits afresh.
    if (menu == nullptr) {
      failures_ = 0;
      pressed_ = false;
    }
    return;
  }
  if ((wait_ -= delta_time) > 0.0f) return;
  // The menu tried its server for as long as the rule allows: pressing again would only
  // repeat the failure; whoever runs this client reads why from the menu.
  if (MainLogic::Shared(client).gaveUp) return;
  if (pressed_) {
    // The menu is back after a press: that login did not get through (a refused name, the
    // server's limit of new accounts, a full server). Each failure in a row doubles the
    // wait, so twenty clients do not hammer a server that said no; the menu's words say why.
    ++failures_;
    const float next =
        std::min(kMaxRetrySeconds, loginPause * 6.0f * static_cast<float>(1 << std::min(failures_ - 1, 8)));
    const std::string why = menu->infoText ? menu->infoText->PlainText() : std::string("no reason shown");
    log::Warning("{}: login did not get through ({}); next try in {:.0f} s", nickname_, why, next);
    pressed_ = false;
    wait_ = next;
    return;
  }
  if (!nickname_.empty() && menu->loginNickname) menu->loginNickname->SetText(nickname_);
  // A game offered on this computer is joined (its button logs in): two windows on the
  // autopilot meet in one match.
  const bool offered = menu->joinLocalButton && menu->joinLocalButton->gameObject().ActiveInHierarchy();
  pressed_ = Press(client, offered ? menu->joinLocalButton->gameObject() : menu->loginButton->gameObject());
  wait_ = loginPause;
}

}  // namespace gb
