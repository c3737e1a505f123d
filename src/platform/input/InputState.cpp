/*
 * Turns what a backend writes into what the game reads. The key, mouse and pad setters compare
 * with the held state and record an edge only on a real change, so a repeated write is harmless.
 * GetAxis blends keys and sticks at read time, and EndFrame drops only what belongs to one frame:
 * held state, sticks, pointer, touches and overrides carry over.
 */
#include "platform/input/InputState.h"

#include <algorithm>

namespace gb {

// Opposite sides cancel to 0, and two keys of one side count once: D with Right gives 1, not 2.
float InputState::KeyAxis(Key negative_a, Key negative_b, Key positive_a, Key positive_b) const {
  const bool neg = GetKey(negative_a) || GetKey(negative_b);
  const bool pos = GetKey(positive_a) || GetKey(positive_b);
  return (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
}

float InputState::GetAxis(std::string_view name) const {
  // An override wins over keys and stick, is returned unclamped, and also works for names unknown
  // below.
  if (auto it = overrides_.find(name); it != overrides_.end()) return it->second;
  if (name == "Horizontal") {
    return std::clamp(KeyAxis(Key::A, Key::Left, Key::D, Key::Right) + leftStick_.x, -1.0f, 1.0f);
  }
  if (name == "Vertical") {
    return std::clamp(KeyAxis(Key::S, Key::Down, Key::W, Key::Up) + leftStick_.y, -1.0f, 1.0f);
  }
  if (name == "AimHorizontal") return std::clamp(rightStick_.x, -1.0f, 1.0f);
  if (name == "AimVertical") return std::clamp(rightStick_.y, -1.0f, 1.0f);
  return 0.0f;
}

std::vector<TouchPoint> InputState::Touches() const {
  std::vector<TouchPoint> out;
  for (const auto& [id, pos] : touches_) out.push_back({id, pos});
  return out;
}

void InputState::EndFrame() {
  down_.fill(false);
  up_.fill(false);
  buttonsDown_.fill(false);
  buttonsUp_.fill(false);
  padDown_.fill(false);
  typed_.clear();
  edits_.clear();
  wheel_ = 0.0f;
}

void InputState::SetKey(Key key, bool held) {
  const std::size_t i = Index(key);
  if (held_[i] == held) return;
  held_[i] = held;
  (held ? down_ : up_)[i] = true;
}

void InputState::SetMouseButton(MouseButton button, bool held) {
  const std::size_t i = Index(button);
  if (buttons_[i] == held) return;
  buttons_[i] = held;
  (held ? buttonsDown_ : buttonsUp_)[i] = true;
}

void InputState::SetPadButton(PadButton button, bool held) {
  const std::size_t i = Index(button);
  if (pad_[i] == held) return;
  pad_[i] = held;
  if (held) padDown_[i] = true;
}

void InputState::TouchDown(int id, const Vec2& position) {
  touches_[id] = position;
  if (touches_.size() == 1) SetPointer(position);
}

void InputState::TouchMove(int id, const Vec2& position) {
  auto it = touches_.find(id);
  if (it == touches_.end()) return;
  it->second = position;
  // The map is sorted by id, so the lowest id still down steers the pointer: once touch 1 lifts,
  // touch 2 takes over at its next move.
  if (it == touches_.begin()) SetPointer(position);
}

void InputState::TouchUp(int id) { touches_.erase(id); }

void InputState::OverrideAxis(std::string_view name, std::optional<float> value) {
  if (value) {
    overrides_[std::string(name)] = *value;
  } else if (auto it = overrides_.find(name); it != overrides_.end()) {
    overrides_.erase(it);
  }
}

}  // namespace gb
