/*
 * Drives the main menu's widgets and turns the player's input into events for the menu's
 * controller. A press of login, Return in the field or the local game's button all end in
 * loginButtonClicked, which checks the nickname and raises registerAction. Panels are switched by
 * bit mask through SetPanels, and mainGroup's interactable flag is the lock while a login is under
 * way. Nearly every widget is tested before use, so a scene may leave some out.
 */
#include "lobby/MainUI.h"

#include <fmt/format.h>

#include "common/ConstData.h"
#include "common/Log.h"
#include "lobby/Account.h"
#include "lobby/Nickname.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/input/IInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/InteractionGroup.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/UiEventSystem.h"

namespace gb {

void MainUI::Awake() {
  // LoginPanel is not in the mask, so it stays as the scene built it.
  HidePanel(LoadingPanel | InfoPanel | ErrorPanel | SteamPanel);
  if (versionText) versionText->SetText(ConstData::Version);
  if (loginButton) {
    // The handler holds a Ref and tests it on each call, so a click that arrives once this
    // component is gone does nothing.
    Ref<MainUI> self(this);
    clickHandle_ = loginButton->onClick.Add([self] {
      if (self) self->loginButtonClicked();
    });
  }
  if (changeNameButton) {
    Ref<MainUI> self(this);
    changeHandle_ = changeNameButton->onClick.Add([self] {
      if (self) self->ChangeName();
    });
    // Hidden, like playingAsText, until ShowReturningPlayer swaps them in for the prompt and the
    // field.
    changeNameButton->gameObject().SetActive(false);
  }
  if (playingAsText) playingAsText->gameObject().SetActive(false);
  if (localGamePanel) localGamePanel->SetActive(false);
  if (joinLocalButton) {
    Ref<MainUI> self(this);
    joinHandle_ = joinLocalButton->onClick.Add([self] {
      if (self) self->JoinLocalGame();
    });
  }
  if (loginNickname) {
    // Return in the field logs in, as a desktop's login form does.
    Ref<MainUI> self(this);
    endEditHandle_ = loginNickname->onEndEdit.Add([self](const std::string&) {
      // Editing can end without Return, and that must not log in. The interactable test keeps a
      // second Return from starting another login while DisableUI is in force.
      if (self && IInput::Of(self->client()).GetKeyDown(Key::Return) && self->mainGroup &&
          self->mainGroup->interactable) {
        self->loginButtonClicked();
      }
    });
  }
}

void MainUI::Start() {
  const Account& account = Account::Of(client());
  // Filled even if the field is hidden for a returning player, because loginButtonClicked takes
  // the name from the field's text.
  if (loginNickname) loginNickname->SetText(account.nickname);
  log::Info("||{0}||", account.nickname);
  // Whoever opens the menu may type at once: the name is selected, typing replaces it.
  FocusNickname();
}

// Takes the handlers off again with the handles from Awake; the null tests match those made there,
// so a handle is used only for a widget that is present.
void MainUI::OnDestroy() {
  if (loginButton) loginButton->onClick.Remove(clickHandle_);
  if (changeNameButton) changeNameButton->onClick.Remove(changeHandle_);
  if (loginNickname) loginNickname->onEndEdit.Remove(endEditHandle_);
  if (joinLocalButton) joinLocalButton->onClick.Remove(joinHandle_);
}

void MainUI::OfferLocalGame(const std::string& address) {
  localAddress_ = address;
  if (localGamePanel) localGamePanel->SetActive(true);
  if (localGameText) localGameText->SetText("A game is running on this computer (" + address + ")");
  // Needed for a repeated offer, since JoinLocalGame hides the button.
  if (joinLocalButton) joinLocalButton->gameObject().SetActive(true);
}

void MainUI::JoinLocalGame() {
  // Ignored without an offer or while a login is under way; a menu without a mainGroup counts as
  // usable.
  if (localAddress_.empty() || (mainGroup && !mainGroup->interactable)) return;
  if (localGameText) localGameText->SetText("Playing in the game on this computer (" + localAddress_ + ")");
  if (joinLocalButton) joinLocalButton->gameObject().SetActive(false);
  log::Info("Joining the game on this computer at {}", localAddress_);
  // Must come before the login: the listener points the client at the local server, and the
  // connect that loginButtonClicked sets off should already go there.
  joinLocalAction.Raise();
  loginButtonClicked();
}

void MainUI::FocusNickname() {
  // NicknameShown also covers a missing field, which makes the dereference valid.
  if (NicknameShown()) client().Get<UiEventSystem>().Focus(*loginNickname);
}

void MainUI::ShowReturningPlayer(const std::string& nickname) {
  if (loginNickname) {
    // The focus is given up before the field is hidden, or typing could still go to a field nobody
    // sees. This matters when Start has already focused it.
    if (loginNickname->Focused()) loginNickname->Blur();
    loginNickname->gameObject().SetActive(false);
  }
  if (loginPrompt) loginPrompt->gameObject().SetActive(false);
  if (playingAsText) {
    playingAsText->SetText("Playing as <Color=#9BE15D>" + nickname + "</Color>");
    playingAsText->gameObject().SetActive(true);
  }
  if (changeNameButton) changeNameButton->gameObject().SetActive(true);
}

void MainUI::ChangeName() {
  if (playingAsText) playingAsText->gameObject().SetActive(false);
  if (changeNameButton) changeNameButton->gameObject().SetActive(false);
  if (loginPrompt) loginPrompt->gameObject().SetActive(true);
  if (loginNickname) {
    // Starts again from the account's nickname, dropping any other text left in the field.
    loginNickname->SetText(Account::Of(client()).nickname);
    loginNickname->gameObject().SetActive(true);
  }
  // Comes last because FocusNickname does nothing until the field is active.
  FocusNickname();
}

void MainUI::loginButtonClicked() {
  if (!loginNickname) return;
  const std::string nickname = Nickname::Trim(loginNickname->Text());
  // The trimmed name is written back, so the player sees exactly the name that is checked and
  // sent.
  loginNickname->SetText(nickname);
  // A null result means the name is valid; otherwise the text is shown and no event is raised, so
  // no connection starts.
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

// Bit i of the mask belongs to in_order[i], so the array must follow the order of MainPanel.
// LoadingPanel | InfoPanel is 6, which selects i = 1 and i = 2. Panels whose bit is not set keep
// their state. A new panel needs an enumerator, an array entry and a higher loop bound.
void MainUI::SetPanels(int panels, bool show) {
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
  // Also replaces the text in the nickname field, so the next login uses this name.
  if (loginNickname) loginNickname->SetText(username);
  log::Info("Steam username: {}", username);
}

void MainUI::ShowAccount(int gold, int gem, int exp, int level) {
  if (!accountText) return;
  accountText->SetText(fmt::format("<Color=#FFD34D>Gold {}</Color>   <Color=#7FD8FF>Gem {}</Color>   Exp {}   Level {}",
                                   gold, gem, exp, level));
}

// Asks for the state in the hierarchy, so a field inside a hidden parent counts as not shown.
bool MainUI::NicknameShown() const { return loginNickname && loginNickname->gameObject().ActiveInHierarchy(); }

}  // namespace gb
