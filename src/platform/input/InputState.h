/*
 * Holds one frame's view of the input as flat arrays indexed by the enums, plus sticks, pointer,
 * touches, text and overrides. A backend derives from it and calls the protected setters, which
 * update held state and edges together; the public getters only read. EndFrame has to run after
 * the game has read the frame, or edges, text and wheel turn pile up into the next one.
 */
#pragma once
// InputState: the state behind IInput, shared by the scripted and the SDL backends. The
// backends write it (keys, buttons, sticks, pointer, touches, typed text); it answers the
// reads and keeps each edge for exactly one frame.
#include <array>
#include <map>
#include <optional>

#include "platform/input/IInput.h"

namespace gb {

class InputState : public IInput {
 public:
  float GetAxis(std::string_view name) const override;
  bool GetKey(Key key) const override { return held_[Index(key)]; }
  bool GetKeyDown(Key key) const override { return down_[Index(key)]; }
  bool GetKeyUp(Key key) const override { return up_[Index(key)]; }

  Vec2 PointerPosition() const override { return pointer_; }
  bool GetMouseButton(MouseButton b) const override { return buttons_[Index(b)]; }
  bool GetMouseButtonDown(MouseButton b) const override { return buttonsDown_[Index(b)]; }
  bool GetMouseButtonUp(MouseButton b) const override { return buttonsUp_[Index(b)]; }
  std::vector<TouchPoint> Touches() const override;
  bool GetPadButton(PadButton b) const override { return pad_[Index(b)]; }
  bool GetPadButtonDown(PadButton b) const override { return padDown_[Index(b)]; }
  float WheelDelta() const override { return wheel_; }

  const std::string& TypedText() const override { return typed_; }
  // The reference shows the live list, which EndFrame empties; copy what must outlast the frame.
  const std::vector<EditEvent>& Edits() const override { return edits_; }
  // A clipboard of this input's own; the window's backend uses the system's.
  std::string ClipboardText() const override { return clipboard_; }
  void SetClipboardText(const std::string& text) override { clipboard_ = text; }
  void EndFrame() override;

 protected:
  void SetKey(Key key, bool held);
  void SetMouseButton(MouseButton button, bool held);
  void SetPadButton(PadButton button, bool held);
  void SetPointer(const Vec2& screen_position) { pointer_ = screen_position; }
  void SetLeftStick(const Vec2& v) { leftStick_ = v; }
  void SetRightStick(const Vec2& v) { rightStick_ = v; }
  void TouchDown(int id, const Vec2& position);
  void TouchMove(int id, const Vec2& position);
  void TouchUp(int id);
  // Text goes to both typed_ and edits_, so a reader should take one or the other, not both. Empty
  // text is dropped because an EditEvent without text counts as a key.
  void AddTyped(std::string_view utf8) {
    if (utf8.empty()) return;
    typed_.append(utf8);
    edits_.push_back(EditEvent{std::string(utf8)});
  }
  void AddEdit(EditKey key, bool shift, bool ctrl) { edits_.push_back(EditEvent{{}, key, shift, ctrl}); }
  // Adds up, since several wheel events can arrive in one frame.
  void AddWheel(float notches) { wheel_ += notches; }
  // Replaces the value computed for an axis until cleared (nullopt).
  void OverrideAxis(std::string_view name, std::optional<float> value);

 private:
  // No bounds check: Count itself is one past the end of the arrays.
  static std::size_t Index(Key k) { return static_cast<std::size_t>(k); }
  static std::size_t Index(MouseButton b) { return static_cast<std::size_t>(b); }
  static std::size_t Index(PadButton b) { return static_cast<std::size_t>(b); }
  float KeyAxis(Key negative_a, Key negative_b, Key positive_a, Key positive_b) const;

  static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
  std::array<bool, kKeys> held_{};
  std::array<bool, kKeys> down_{};
  std::array<bool, kKeys> up_{};
  // Sized by hand for MouseButton's values 0 to 2, as that enum has no Count; a new button needs
  // all three arrays enlarged.
  std::array<bool, 3> buttons_{};
  std::array<bool, 3> buttonsDown_{};
  std::array<bool, 3> buttonsUp_{};
  static constexpr std::size_t kPadButtons = static_cast<std::size_t>(PadButton::Count);
  std::array<bool, kPadButtons> pad_{};
  std::array<bool, kPadButtons> padDown_{};
  Vec2 pointer_{0.0f};
  Vec2 leftStick_{0.0f};
  Vec2 rightStick_{0.0f};
  std::map<int, Vec2> touches_;
  std::string typed_;
  std::vector<EditEvent> edits_;
  std::string clipboard_;
  float wheel_ = 0.0f;
  // The transparent std::less<> lets find() take a string_view without building a std::string.
  std::map<std::string, float, std::less<>> overrides_;
};

}  // namespace gb
