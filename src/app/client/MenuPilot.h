#pragma once
// MenuPilot: presses through the game's menus as a person would, for clients nobody sits
// at (the computer-controlled players, `--autopilot`, tests): in the main menu it types
// the nickname (when the field is shown) and presses the login button, once per visit of
// the menu; on the result panel of a match it presses the next-match button after a
// moment. Presses go through the UI event system at the widget's place on the screen, so
// a hidden, covered or disabled widget is not pressed.
#include <string>

#include "platform/engine/Ref.h"

namespace gb {

class Client;
class GameObject;
class Scene;

class MenuPilot {
 public:
  explicit MenuPilot(std::string nickname) : nickname_(std::move(nickname)) {}

  // Seconds the result panel is shown before the next-match button is pressed.
  float resultPause = 3.0f;
  // Seconds in the menu before logging in (a new try after a lost connection included).
  float loginPause = 0.5f;

  // Call once per frame, after the client's frame.
  void Step(Client& client, float delta_time);

  // Presses the element as the pointer does: down and up at the centre of its screen
  // rect. False when something else is on top there (or it is not shown).
  static bool Press(Client& client, GameObject& element);

 private:
  std::string nickname_;
  const Scene* menuSeen_ = nullptr;
  bool loggedIn_ = false;
  float wait_ = 0.0f;
};

}  // namespace gb
