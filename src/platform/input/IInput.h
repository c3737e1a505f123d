#pragma once
// IInput: the engine input the game reads, one service per client.
//   GetAxis  "Horizontal" and "Vertical" (-1..1, raw, no smoothing): keyboard (A/D, W/S
//            and the arrow keys) plus a game pad's left stick, clamped; "AimHorizontal"
//            and "AimVertical": the game pad's right stick;
//   keys     held (GetKey), went down (GetKeyDown) or up (GetKeyUp) since the last frame;
//            the number keys of the top row are Key::Alpha0..Alpha9;
//   pointer  the mouse position in screen pixels (origin bottom-left, y up) and its
//            buttons; touches are pointers of their own, and the first touch also moves
//            the pointer;
//   pad      a game pad's buttons by their place (South is A on most pads), held or went
//            down since the last frame; the analogue triggers count as buttons once
//            pressed past half way;
//   wheel    the mouse wheel's turn since the last frame (notches, + away from the user);
//   typed    the text typed since the last frame (for text fields);
//   edits    every typed text and every press of an editing key since the last frame, key
//            repeats included, in the order they came (what a text field takes);
//   clipboard the system's clipboard (SDL's in the window; the headless one keeps its own).
// Edges (down/up, typed text) last for one frame: EndFrame() clears them after the frame.
#include <string>
#include <string_view>
#include <vector>

#include "common/MathTypes.h"

namespace gb {

// Grouped by kind, one group a line (clang-format would put one key to a line).
// clang-format off
enum class Key {
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  W, A, S, D, Q, E, R, F, M,
  Up, Down, Left, Right,
  Space, Return, Escape, Backspace, Tab, LeftShift,
  F1, F3, F11,
  Count
};

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

enum class PadButton {
  South, East, West, North,
  Back, Start,
  LeftShoulder, RightShoulder,
  LeftTrigger, RightTrigger,
  DPadUp, DPadDown, DPadLeft, DPadRight,
  Count
};
// clang-format on

// The keys a text field acts on. Ctrl with A, C, X, V selects all, copies, cuts, pastes.
enum class EditKey { Left, Right, Home, End, Backspace, Delete, Return, A, C, X, V };

// One entry of the frame's editing: typed text, or a key press (or a repeat of one).
struct EditEvent {
  std::string text;  // typed text; empty for a key
  EditKey key = EditKey::Left;
  bool shift = false;
  bool ctrl = false;
  bool IsText() const { return !text.empty(); }
};

struct TouchPoint {
  int id = 0;  // 1 and up, stable while the finger is down
  Vec2 position{0.0f};
};

class Client;

class IInput {
 public:
  virtual ~IInput() = default;

  // The client's input; a client that has none gets a ScriptedInput that nobody drives
  // (all axes 0, no keys), with its frame hook.
  static IInput& Of(Client& client);

  // Unknown axis names read 0.
  virtual float GetAxis(std::string_view name) const = 0;
  virtual bool GetKey(Key key) const = 0;
  virtual bool GetKeyDown(Key key) const = 0;
  virtual bool GetKeyUp(Key key) const = 0;

  virtual Vec2 PointerPosition() const = 0;
  virtual bool GetMouseButton(MouseButton button) const = 0;
  virtual bool GetMouseButtonDown(MouseButton button) const = 0;
  virtual bool GetMouseButtonUp(MouseButton button) const = 0;
  virtual std::vector<TouchPoint> Touches() const = 0;
  virtual bool GetPadButton(PadButton button) const = 0;
  virtual bool GetPadButtonDown(PadButton button) const = 0;
  virtual float WheelDelta() const = 0;

  virtual const std::string& TypedText() const = 0;
  virtual const std::vector<EditEvent>& Edits() const = 0;
  virtual std::string ClipboardText() const = 0;
  virtual void SetClipboardText(const std::string& text) = 0;

  virtual void EndFrame() = 0;

  // The top row's number key for `digit` 0..9.
  static Key NumberKey(int digit) { return static_cast<Key>(static_cast<int>(Key::Alpha0) + digit); }
};

}  // namespace gb
