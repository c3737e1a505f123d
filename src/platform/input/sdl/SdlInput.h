#pragma once
// SdlInput: the input backend of the window client. The frame loop hands it every SDL
// event; it keeps the state of IInput: keys (WASD, arrows, the top row's numbers, ...),
// the mouse (y flipped to the bottom-left origin), touches as pointers (SDL's mouse
// emulation of touches is ignored, the fingers come in as touches), game pads (left stick
// moves, right stick aims, with a dead zone), typed text, and the editing keys with their
// repeats, in order with the text.
#include <map>
#include <string>

#include "platform/input/InputState.h"

union SDL_Event;

namespace gb {

class SdlInput : public InputState {
 public:
  SdlInput();
  ~SdlInput() override;

  // Logical size of the window, for the y flip and the touch coordinates.
  void SetScreenSize(int width, int height);
  void HandleEvent(const SDL_Event& event);
  // SDL's clipboard: the system's, shared with other programs.
  std::string ClipboardText() const override;
  void SetClipboardText(const std::string& text) override;

  static constexpr float kStickDeadZone = 0.2f;

 private:
  void HandleKey(int scancode, bool down);
  void HandleEditKey(int keycode, int modifiers);
  void HandleAxis(int axis, int value);
  Vec2 Stick(const Vec2& raw) const;

  int width_ = 1280;
  int height_ = 720;
  std::map<long long, int> fingers_;  // SDL finger id -> our touch id
  int nextTouch_ = 1;
  Vec2 rawLeft_{0.0f};
  Vec2 rawRight_{0.0f};
  std::map<int, void*> pads_;  // instance id -> SDL_GameController
};

}  // namespace gb
