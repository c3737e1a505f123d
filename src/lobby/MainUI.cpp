/*
 * Turns the menu's input into events and the controller's calls into visible panels and texts. A
 * login click is trimmed and checked here, and only a valid nickname leaves through
 * registerAction. Each widget reference is tested before use, so a menu built without some of them
 * still works.
 */
#include "lobby/MainUI.h"

#include <fmt/format.h>

#include "common/ConstData.h"
#include "common/Log.h"
#include "lobby/Account.h"
#include "lobby/Nickname.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/InteractionGroup.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"

namespace gb {

void MainUI::Awake() {
  // The login panel is left out, so it keeps the state the scene gave it.
  HidePanel(LoadingPanel | InfoPanel | ErrorPanel | SteamPanel);
  if (versionText) versionText->SetText(ConstData::Version);
  if (loginButton) {
    // The handler tests this reference on each click instead of relying on a bare this pointer.
    Ref<MainUI> self(this);
    clickHandle_ = loginButton->onClick.Add([self] {
      if (self) self->loginButtonClicked();
    });
  }
}

void MainUI::Start() {
  const Account& account = Account::Of(client());
  if (loginNickname) loginNickname->SetText(account.nickname);
  log::Info("||{0}||", account.nickname);
}

void MainUI::OnDestroy() {
  if (loginButton) loginButton->onClick.Remove(clickHandle_);
}

void MainUI::loginButtonClicked() {
  if (!loginNickname) return;
  const std::string nickname = Nickname::Trim(loginNickname->Text());
  // Written back before the check, so the field shows exactly the name that is judged and sent.
  loginNickname->SetText(nickname);
  if (const char* error = Nickname::Error(nickname)) {
    ShowError(error);
    return;
  }
  registerAction.Raise(nickname);
}

void MainUI::DisableUI() {
  if (mainGroup) mainGroup->interactable = false;
}

void MainUI::EnableUI() {
  if (mainGroup) mainGroup->interactable = true;
}

void MainUI::SetPanels(int panels, bool show) {
  // The position in this array is the bit number of the MainPanel flag, so both orders must match.
  // LoadingPanel | InfoPanel is 6, which selects entries 1 and 2; panels whose bit is clear are
  // not touched.
  const Ref<GameObject>* in_order[] = {&loginPanel, &loadingPanel, &infoPanel, &errorPanel, &steamPanel};
  for (int i = 0; i < 5; ++i) {
    if ((panels & (1 << i)) != 0 && *in_order[i]) (*in_order[i])->SetActive(show);
  }
}

void MainUI::ShowPanel(int panels) { SetPanels(panels, true); }

void MainUI::HidePanel(int panels) { SetPanels(panels, false); }

void MainUI::ShowInfo(const std::string& msg) {
  ShowPanel(InfoPanel);
  if (infoText) infoText->SetText(msg);
}

void MainUI::ShowError(const std::string& msg) {
  ShowPanel(ErrorPanel);
  if (errorText) errorText->SetText(msg);
}

void MainUI::ShowSteamUsername(const std::string& username) {
  ShowPanel(SteamPanel);
  if (steamUsernameText) steamUsernameText->SetText(username);
  if (loginNickname) loginNickname->SetText(username);
  log::Info("Steam username: {}", username);
}

void MainUI::ShowAccount(int gold, int gem, int exp, int level) {
  if (!accountText) return;
  accountText->SetText(fmt::format("<Color=#FFD34D>Gold {}</Color>   <Color=#7FD8FF>Gem {}</Color>   Exp {}   Level {}",
                                   gold, gem, exp, level));
}

// Asks for the state in the hierarchy, so a field under a hidden parent counts as hidden too.
bool MainUI::NicknameShown() const { return loginNickname && loginNickname->gameObject().ActiveInHierarchy(); }

}  // namespace gb
