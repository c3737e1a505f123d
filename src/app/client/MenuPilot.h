#pragma once
// MenuPilot: logs in through the main menu as a person would, for clients nobody sits at
// (`--autopilot`, the computer-controlled players of `gasbound play`, tests): while the
// menu is usable it types the nickname and presses the login button, again after a pause
// when the menu comes back (a lost connection, a refused name; each login in a row that
// comes back doubles the pause, up to a minute, and logs the menu's words), but not once the menu has
// given up on an unreachable server (MainLogic::Statics::gaveUp). Presses go through the UI
// event system at the widget's place on the screen, so a hidden, covered or disabled
// widget is not pressed.
#include <string>

namespace gb {

class Client;
class GameObject;

class MenuPilot {
 public:
  explicit MenuPilot(std::string nickname) : nickname_(std::move(nickname)) {}

  // Seconds the menu is shown (usable) before the login button is pressed.
  float loginPause = 0.5f;
  // The longest wait between two logins that did not get through.
  static constexpr float kMaxRetrySeconds = 60.0f;
  // Logins in a row that came back to the menu.
  int Failures() const { return failures_; }

  // Call once per frame, after the client's frame.
  void Step(Client& client, float delta_time);

  // Presses the element as the pointer does: down and up at the centre of its screen
  // rect. False when something else is on top there (or it is not shown).
  static bool Press(Client& client, GameObject& element);

 private:
  std::string nickname_;
  float wait_ = 0.0f;
  bool pressed_ = false;
  int failures_ = 0;
};

}  // namespace gb
