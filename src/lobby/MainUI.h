#pragma once
// MainUI: the main menu's widgets and their rules: the login panel with the nickname
// field and the login button, the loading indicator, the info and error panels (texts
// with rich-text colour markup), the version, and the account's values after login.
// The widgets are built by the menu scene (content/MainScene) and stay reachable here, so
// tests and bots drive the menu as a player does: type into loginNickname, press
// loginButton.
#include <string>

#include "common/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class Button;
class GameObject;
class InteractionGroup;
class Label;
class TextInput;

class MainUI : public Component {
 public:
  enum MainPanel : int { LoginPanel = 1, LoadingPanel = 2, InfoPanel = 4, ErrorPanel = 8, SteamPanel = 16 };

  // Login with a stored account id and token; nothing in the menu raises it.
  Event<int, const std::string&> loginAction;
  // Connect with a nickname; raised by the login button once the nickname is valid.
  Event<const std::string&> registerAction;

  Ref<InteractionGroup> mainGroup;
  Ref<GameObject> loginPanel;
  Ref<TextInput> loginNickname;
  Ref<Button> loginButton;
  // A returning player's line in place of the prompt and the field ("Playing as Ann"),
  // and the small button that brings the field back.
  Ref<Label> loginPrompt;
  Ref<Label> playingAsText;
  Ref<Button> changeNameButton;
  Ref<GameObject> infoPanel;
  Ref<Label> infoText;
  Ref<GameObject> loadingPanel;
  Ref<Label> versionText;
  Ref<GameObject> errorPanel;
  Ref<Label> errorText;
  Ref<GameObject> steamPanel;
  Ref<Label> steamUsernameText;
  // Gold, gems, experience and level of the account, once logged in.
  Ref<Label> accountText;
  // Another game's server on this computer (a second window finds the first): its line
  // and the button that joins it; hidden until OfferLocalGame.
  Ref<GameObject> localGamePanel;
  Ref<Label> localGameText;
  Ref<Button> joinLocalButton;
  // Raised by joinLocalButton: whoever made the offer points the client at that server;
  // the login follows at once.
  Event<> joinLocalAction;

  void loginButtonClicked();
  void DisableUI();
  void EnableUI();
  void ShowPanel(int panels);
  void HidePanel(int panels);
  void ShowInfo(const std::string& msg);
  void ShowError(const std::string& msg);
  void ShowSteamUsername(const std::string& username);
  void ShowAccount(int gold, int gem, int exp, int level);

  // The nickname field is shown (a returning player only presses login).
  bool NicknameShown() const;
  // A returning player: the prompt and the field give way to "Playing as NAME" and the
  // "Change name" button, in the same place (no gap).
  void ShowReturningPlayer(const std::string& nickname);
  // The field again, with the nickname selected and the keyboard focus on it.
  void ChangeName();
  // Gives the field the keyboard focus with its text selected (when it is shown).
  void FocusNickname();
  // Shows the offer to join the game at `address` ("127.0.0.1:7350").
  void OfferLocalGame(const std::string& address);
  // The offer taken: the line says where this window plays, the button goes.
  void JoinLocalGame();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void SetPanels(int panels, bool show);
  EventHandle clickHandle_ = 0;
  EventHandle changeHandle_ = 0;
  EventHandle endEditHandle_ = 0;
  EventHandle joinHandle_ = 0;
  std::string localAddress_;
};

}  // namespace gb
