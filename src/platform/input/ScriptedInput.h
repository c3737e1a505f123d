#pragma once
// ScriptedInput: the headless input backend. Tests, bots and tools drive it: press and
// release keys and mouse buttons, move the pointer, put fingers down, tilt the sticks or
// set an axis outright. What is scripted before a frame is what that frame reads; edges
// are cleared after the frame (the installed frame hook calls EndFrame). It reads no
// device.
#include "platform/input/InputState.h"

namespace gb {

class ScriptedInput : public InputState {
 public:
  // A press of Backspace, Return, Left or Right is also an edit (as a keyboard's is).
  void PressKey(Key key);
  void ReleaseKey(Key key) { SetKey(key, false); }
  // Down and up within one frame: both edges are seen, the key is not held afterwards.
  void TapKey(Key key);
  // An editing key (or its repeat) with modifiers, in order with the typed text.
  void Edit(EditKey key, bool shift = false, bool ctrl = false) { AddEdit(key, shift, ctrl); }

  void MovePointer(const Vec2& screen_position) { SetPointer(screen_position); }
  void PressMouse(MouseButton button = MouseButton::Left) { SetMouseButton(button, true); }
  void ReleaseMouse(MouseButton button = MouseButton::Left) { SetMouseButton(button, false); }

  void PutTouch(int id, const Vec2& position) { TouchDown(id, position); }
  void MoveTouch(int id, const Vec2& position) { TouchMove(id, position); }
  void LiftTouch(int id) { TouchUp(id); }

  void PressPad(PadButton button) { SetPadButton(button, true); }
  void ReleasePad(PadButton button) { SetPadButton(button, false); }

  void TiltLeftStick(const Vec2& v) { SetLeftStick(v); }
  void TiltRightStick(const Vec2& v) { SetRightStick(v); }
  void SetAxis(std::string_view name, float value) { OverrideAxis(name, value); }
  void ClearAxis(std::string_view name) { OverrideAxis(name, std::nullopt); }

  void TypeText(std::string_view utf8) { AddTyped(utf8); }
  void TurnWheel(float notches) { AddWheel(notches); }
};

}  // namespace gb
