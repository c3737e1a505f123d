/*
 * Keeps a field's text clean and its focus consistent. Typing and deleting both build a whole new
 * string and pass it to Set(), which filters it and raises the event only on a difference.
 */
#include "platform/ui/TextInput.h"

namespace gb {
namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Keeps at most `limit` code points (all when limit is 0 or less) and drops control
// characters and broken sequences' stray continuation bytes.
std::string Clean(std::string_view s, int limit) {
  std::string out;
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = 1;
    // The lead byte gives the sequence length: 0xE2 starts three bytes, 0xC3 two.
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    if (IsContinuation(c) || c < 0x20 || c == 0x7F || i + len > s.size()) {
      ++i;
      continue;
    }
    bool whole = true;
    for (std::size_t k = 1; k < len; ++k) whole = whole && IsContinuation(static_cast<unsigned char>(s[i + k]));
    if (!whole) {
      // Skips only the lead byte, so a valid character right after a broken sequence survives.
      ++i;
      continue;
    }
    // Tested once a character is known to be valid, so dropped bytes do not use up the limit.
    if (limit > 0 && count >= static_cast<std::size_t>(limit)) break;
    out.append(s.substr(i, len));
    ++count;
    i += len;
  }
  return out;
}

}  // namespace

void TextInput::Set(std::string text, bool notify) {
  std::string cleaned = Clean(text, characterLimit);
  if (cleaned == text_) return;
  text_ = std::move(cleaned);
  if (notify) onValueChanged.Raise(text_);
}

bool TextInput::Focus() {
  if (!IsInteractable()) return false;
  focused_ = true;
  return true;
}

void TextInput::Type(std::string_view utf8) {
  if (!focused_ || !IsInteractable()) return;
  SetText(text_ + std::string(utf8));
}

void TextInput::Backspace() {
  if (!focused_ || !IsInteractable() || text_.empty()) return;
  // Removes one whole code point: for "é" (C3 A9) the loop takes A9 and the next step takes C3.
  std::string t = text_;
  while (!t.empty() && IsContinuation(static_cast<unsigned char>(t.back()))) t.pop_back();
  if (!t.empty()) t.pop_back();
  SetText(std::move(t));
}

void TextInput::Submit() {
  if (!focused_) return;
  // Cleared before the event, so a handler that calls Submit() or Blur() does not end the edit
  // twice.
  focused_ = false;
  onEndEdit.Raise(text_);
}

void TextInput::Blur() { Submit(); }

void TextInput::OnPointerClick(const PointerEventData& event) {
  if (event.button == PointerButton::Left) Focus();
}

void TextInput::OnDisable() {
  if (focused_) Submit();
}

}  // namespace gb
