#pragma once
// GameInput: the virtual input of one client. Four analogue axes and three one-frame
// buttons sit between whatever drives a character and the character itself: the
// on-screen sticks and buttons, the desktop keys, mouse and game pad (DesktopControls),
// and the bot brain all write here; Player and PlayerLogic read here. So a bot plays
// through exactly the inputs a person has.
//
// Axes keep their value until a writer sets them again (a released stick writes 0).
//
// Buttons are clicks, each seen in exactly one frame:
//   - the GameInput object's Update runs first in every frame (it lives in the client's
//     persistent scene, whose updates run before the active scene's) and from then on
//     clicks are collected for the next frame;
//   - its LateUpdate hands the collected clicks to the readers and clears the rest.
// A click made during the updates (a widget, a key handler, a bot component) is seen for
// the whole of the next frame; a click made before the updates (the UI's pointer events,
// a before-update hook) is seen at once, in this frame. Several clicks of one button in a
// frame count once.
//
// Per client: reach it with GameInput::Of(client). The object is made on first use in the
// persistent scene and survives scene changes; the values live in it.
#include <array>

#include "platform/engine/Component.h"

namespace gb {

class Client;

class GameInput : public Component {
 public:
  enum class InputAxis { MoveX = 0, MoveY = 1, AimX = 2, AimY = 3, Count = 4 };
  enum class InputButton { Roll = 0, Reload = 1, FirstAid = 2, Count = 3 };

  // The client's GameInput, made now (CreateInstance) if it has none.
  static GameInput& Of(Client& client);
  // Makes the client's "GameInput" object if there is none; called when a client is set
  // up, and by Of on first use.
  static GameInput& CreateInstance(Client& client);

  float GetAxis(InputAxis input_axis) const { return axis_[Index(input_axis)]; }
  void SetAxis(InputAxis input_axis, float value) { axis_[Index(input_axis)] = value; }
  bool IsButtonClick(InputButton input_button) const { return buttons_[Index(input_button)]; }
  void SetButtonClick(InputButton input_button);

  // Sets every axis to 0 and drops pending clicks (a bot or the HUD letting go).
  void ReleaseAll();

  void Update() override;
  void LateUpdate() override;

 private:
  static std::size_t Index(InputAxis a) { return static_cast<std::size_t>(a); }
  static std::size_t Index(InputButton b) { return static_cast<std::size_t>(b); }

  static constexpr std::size_t kAxes = static_cast<std::size_t>(InputAxis::Count);
  static constexpr std::size_t kButtons = static_cast<std::size_t>(InputButton::Count);
  std::array<float, kAxes> axis_{};
  std::array<bool, kButtons> buttons_{};
  std::array<bool, kButtons> lateButtons_{};
  bool useLateButton_ = false;
};

}  // namespace gb
