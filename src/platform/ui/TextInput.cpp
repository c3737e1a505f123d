/*
 * Keeps one line of UTF-8 text with a cursor and a selection anchor as byte offsets, and turns
 * keys, clipboard actions and pointer events into changes of these. Typing, pasting, cutting and
 * deleting all go through ReplaceSelection, while Set replaces the whole text; both pass new text
 * through Clean, so stepping by code point can rely on whole sequences. Whatever moves the cursor
 * ends in KeepCursorInView, whose scroll LocalX adds back when it turns a screen position into a
 * place in the text. Editing needs Focus first and lasts until Submit, which Blur and OnDisable
 * also use.
 */
#include "platform/ui/TextInput.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace gb {
namespace {

// UTF-8 bytes after the first of a sequence have 10 as their top two bits.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

std::size_t CodePoints(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += IsContinuation(static_cast<unsigned char>(c)) ? 0 : 1;
  return n;
}

// Keeps at most `limit` code points (all when limit is below 0) and drops control
// characters and broken sequences' stray continuation bytes.
std::string Clean(std::string_view s, long limit) {
  std::string out;
  long count = 0;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = 1;
    if (c >= 0xF0) len = 4;
    else if (c >= 0xE0) len = 3;
    else if (c >= 0xC0) len = 2;
    // A sequence cut off by the end of the input is dropped here too, before the loop below could
    // read past the end.
    if (IsContinuation(c) || c < 0x20 || c == 0x7F || i + len > s.size()) {
      ++i;
      continue;
    }
    bool whole = true;
    for (std::size_t k = 1; k < len; ++k) whole = whole && IsContinuation(static_cast<unsigned char>(s[i + k]));
    if (!whole) {
      // Skips only the lead byte, so a valid letter right after a broken sequence is still kept.
      ++i;
      continue;
    }
    // Checked after the filters, so dropped bytes use up none of the limit. With a limit of 2,
    // "aéb" keeps "aé", which is three bytes.
    if (limit >= 0 && count >= limit) break;
    out.append(s.substr(i, len));
    ++count;
    i += len;
  }
  return out;
}

}  // namespace

TextInput::Measure TextInput::measure;

float TextInput::Width(std::string_view text, float size) {
  if (measure) return measure(text, size);
  // Four letters at size 24 come to 4 * 24 * 0.5 = 48 units.
  return static_cast<float>(CodePoints(text)) * size * 0.5f;
}

void TextInput::Set(const std::string& text, bool notify) {
  std::string cleaned = Clean(text, characterLimit > 0 ? characterLimit : -1);
  // The old offsets may lie beyond the new text, so both move even when the text turns out equal.
  cursor_ = anchor_ = cleaned.size();
  const bool changed = cleaned != text_;
  text_ = std::move(cleaned);
  KeepCursorInView();
  if (changed && notify) onValueChanged.Raise(text_);
}

bool TextInput::Focus() {
  if (!IsInteractable()) return false;
  focused_ = true;
  SelectAll();
  return true;
}

void TextInput::Submit() {
  if (!focused_) return;
  // Cleared before the event is raised, so a handler that calls Submit or Blur returns at the
  // check above and the edit ends once.
  focused_ = false;
  anchor_ = cursor_;
  onEndEdit.Raise(text_);
}

void TextInput::Blur() { Submit(); }

std::string TextInput::SelectedText() const {
  return text_.substr(SelectionStart(), SelectionEnd() - SelectionStart());
}

std::size_t TextInput::Previous(std::size_t offset) const {
  if (offset == 0) return 0;
  --offset;
  while (offset > 0 && IsContinuation(static_cast<unsigned char>(text_[offset]))) --offset;
  return offset;
}

std::size_t TextInput::Next(std::size_t offset) const {
  if (offset >= text_.size()) return text_.size();
  ++offset;
  while (offset < text_.size() && IsContinuation(static_cast<unsigned char>(text_[offset]))) ++offset;
  return offset;
}

void TextInput::Select(std::size_t begin, std::size_t end) {
  // Clamps to the text, then steps back to the start of the letter: in "é", offset 1 becomes 0.
  const auto boundary = [this](std::size_t o) {
    o = std::min(o, text_.size());
    while (o > 0 && o < text_.size() && IsContinuation(static_cast<unsigned char>(text_[o]))) --o;
    return o;
  };
  anchor_ = boundary(begin);
  cursor_ = boundary(end);
  KeepCursorInView();
}

void TextInput::MoveTo(std::size_t offset, bool extend) {
  cursor_ = offset;
  if (!extend) anchor_ = cursor_;
  KeepCursorInView();
}

float TextInput::VisibleWidth() const {
  const auto* rect = gameObject().GetComponent<RectTransform>();
  if (rect == nullptr) return 0.0f;
  return std::max(0.0f, rect->CanvasRect().size.x - 2.0f * kTextInset);
}

// Example with 100 units visible and a 300 unit text: a caret at 180 moves the scroll from 0 to
// 80, and a caret then at 50 moves it back to 50. The final clamp matters after a deletion: if the
// text shrinks to 120, the scroll can be at most 20, so no gap opens on the right.
void TextInput::KeepCursorInView() {
  const float visible = VisibleWidth();
  const float total = Width(text_, fontSize);
  if (visible <= 0.0f || total <= visible) {
    scroll_ = 0.0f;
    return;
  }
  const float caret = Width(std::string_view(text_).substr(0, cursor_), fontSize);
  if (caret - scroll_ > visible) scroll_ = caret - visible;
  if (caret < scroll_) scroll_ = caret;
  scroll_ = std::clamp(scroll_, 0.0f, total - visible);
}

namespace {

// Letters and digits (any byte of a letter beyond ASCII counts as one), spaces, other signs.
int WordClass(unsigned char c) {
  // Bytes from 0x80 up are settled before isalnum is asked, so its locale-dependent answer matters
  // only for ASCII.
  if (c == ' ' || c == '\t') return 0;
  if (c >= 0x80 || std::isalnum(c) != 0 || c == '_') return 1;
  return 2;
}

}  // namespace

void TextInput::SelectWordAt(std::size_t offset) {
  if (text_.empty()) return;
  offset = std::min(offset, text_.size());
  // At the end, or between two words, the word is the one that ends here.
  std::size_t at = offset == text_.size() ? Previous(offset) : offset;
  // The lead byte alone decides the class. In "ab, cd", offset 1 gives "ab" and offset 2 gives
  // just the comma.
  const int kind = WordClass(static_cast<unsigned char>(text_[at]));
  std::size_t begin = at;
  while (begin > 0 && WordClass(static_cast<unsigned char>(text_[Previous(begin)])) == kind) begin = Previous(begin);
  std::size_t end = Next(at);
  while (end < text_.size() && WordClass(static_cast<unsigned char>(text_[end])) == kind) end = Next(end);
  Select(begin, end);
}

void TextInput::ReplaceSelection(std::string_view utf8) {
  const std::size_t begin = SelectionStart();
  const std::size_t end = SelectionEnd();
  long room = -1;
  if (characterLimit > 0) {
    // The selected letters are about to go, so they do not count: with a limit of 5 and "ell"
    // selected in "hello", 2 are kept and 3 may come in. The room stops at 0 because a negative
    // limit would mean unlimited to Clean.
    const long kept =
        static_cast<long>(CodePoints(text_) - CodePoints(std::string_view(text_).substr(begin, end - begin)));
    room = std::max(0L, characterLimit - kept);
  }
  const std::string inserted = Clean(utf8, room);
  if (inserted.empty() && begin == end) return;
  std::string t = text_.substr(0, begin) + inserted + text_.substr(end);
  text_ = std::move(t);
  cursor_ = anchor_ = begin + inserted.size();
  KeepCursorInView();
  onValueChanged.Raise(text_);
}

void TextInput::Type(std::string_view utf8) {
  if (Editable()) ReplaceSelection(utf8);
}

void TextInput::Backspace() {
  if (!Editable()) return;
  // Selects the letter before the cursor so that the replacement removes it. At the start of the
  // text the selection stays empty and ReplaceSelection returns without an event.
  if (cursor_ == anchor_) anchor_ = Previous(cursor_);
  ReplaceSelection({});
}

void TextInput::Delete() {
  if (!Editable()) return;
  if (cursor_ == anchor_) anchor_ = Next(cursor_);
  ReplaceSelection({});
}

// Without Shift an arrow first collapses a selection to its side, as desktops do.
void TextInput::MoveLeft(bool extend) {
  if (!Editable()) return;
  MoveTo(!extend && cursor_ != anchor_ ? SelectionStart() : Previous(cursor_), extend);
}

void TextInput::MoveRight(bool extend) {
  if (!Editable()) return;
  MoveTo(!extend && cursor_ != anchor_ ? SelectionEnd() : Next(cursor_), extend);
}

void TextInput::Home(bool extend) {
  if (Editable()) MoveTo(0, extend);
}

void TextInput::End(bool extend) {
  if (Editable()) MoveTo(text_.size(), extend);
}

void TextInput::Copy(IInput& clipboard) const {
  // Copying changes nothing, so it needs the focus but not an interactable field.
  if (focused_ && cursor_ != anchor_) clipboard.SetClipboardText(SelectedText());
}

void TextInput::Cut(IInput& clipboard) {
  if (!Editable() || cursor_ == anchor_) return;
  // Must come before the replacement, which empties the selection.
  clipboard.SetClipboardText(SelectedText());
  ReplaceSelection({});
}

// One line: a pasted line break ends the paste (what follows it would be another line).
void TextInput::Paste(const IInput& clipboard) {
  if (!Editable()) return;
  std::string text = clipboard.ClipboardText();
  if (const auto nl = text.find_first_of("\r\n"); nl != std::string::npos) text.resize(nl);
  ReplaceSelection(text);
}

void TextInput::Apply(const EditEvent& edit, IInput& input) {
  if (edit.IsText()) {
    Type(edit.text);
    return;
  }
  switch (edit.key) {
    case EditKey::Left: MoveLeft(edit.shift); break;
    case EditKey::Right: MoveRight(edit.shift); break;
    case EditKey::Home: Home(edit.shift); break;
    case EditKey::End: End(edit.shift); break;
    case EditKey::Backspace: Backspace(); break;
    case EditKey::Delete: Delete(); break;
    case EditKey::Return: Submit(); break;
    // Without Ctrl these letter keys do nothing here; typed letters arrive as text entries above.
    case EditKey::A:
      if (edit.ctrl && Editable()) SelectAll();
      break;
    case EditKey::C:
      if (edit.ctrl) Copy(input);
      break;
    case EditKey::X:
      if (edit.ctrl) Cut(input);
      break;
    case EditKey::V:
      if (edit.ctrl) Paste(input);
      break;
  }
}

// Compares x with the edge before and after every letter; a tie goes to the earlier one. With
// letters 12 wide, x = 17 is 5 from offset 1 and 7 from offset 2, so the result is 1.
std::size_t TextInput::OffsetAt(float x) const {
  std::size_t best = 0;
  float bestDistance = std::abs(x);
  for (std::size_t o = Next(0); o <= text_.size(); o = Next(o)) {
    const float d = std::abs(Width(std::string_view(text_).substr(0, o), fontSize) - x);
    if (d < bestDistance) {
      best = o;
      bestDistance = d;
    }
    // Next stays at the text's end, so without this the loop would never finish.
    if (o == text_.size()) break;
  }
  return best;
}

// Finds the letter that covers x, not the nearest edge: with letters 12 wide, x = 20 gives 1 here
// but 2 from OffsetAt.
std::size_t TextInput::LetterAt(float x) const {
  std::size_t o = 0;
  while (o < text_.size() && Width(std::string_view(text_).substr(0, Next(o)), fontSize) <= x) o = Next(o);
  return o;
}

float TextInput::LocalX(const Vec2& screen_position) const {
  const auto* rect = gameObject().GetComponent<RectTransform>();
  if (rect == nullptr) return 0.0f;
  const Rect screen = rect->ScreenRect();
  const Rect canvas = rect->CanvasRect();
  const float scale = canvas.size.x > 0.0f ? screen.size.x / canvas.size.x : 1.0f;
  // Pixels become canvas units before the inset and scroll, which are already in them. At scale 2,
  // a pointer 40 pixels into a field scrolled by 30 gives 20 - 8 + 30 = 42.
  return (screen_position.x - screen.min.x) / scale - kTextInset + scroll_;
}

bool TextInput::DoublePress(float x) {
  const double now = client().time().GameTime();
  const bool second = lastPressTime_ >= 0.0 && now - lastPressTime_ <= kDoublePressSeconds &&
                      std::abs(x - lastPressX_) <= fontSize * 0.5f;
  // A negative time means no earlier press, so a quick third press counts as a first one.
  lastPressTime_ = second ? -1.0 : now;
  lastPressX_ = x;
  return second;
}

void TextInput::OnPointerDown(const PointerEventData& event) {
  Selectable::OnPointerDown(event);
  if (event.button != PointerButton::Left || !IsInteractable()) return;
  if (!focused_) {
    // Remembered for OnDrag, since this press selects everything and leaves no anchor where the
    // pointer went down.
    focusedByPress_ = true;
    Focus();
    return;
  }
  focusedByPress_ = false;
  const float x = LocalX(event.position);
  if (DoublePress(x)) {
    SelectWordAt(LetterAt(x));
    return;
  }
  MoveTo(OffsetAt(x), false);
}

void TextInput::OnDrag(const PointerEventData& event) {
  if (!Editable() || event.button != PointerButton::Left) return;
  // A drag that began with the focusing press selects from where it began.
  if (focusedByPress_) {
    focusedByPress_ = false;
    MoveTo(OffsetAt(LocalX(event.pressPosition)), false);
  }
  // Extending keeps the anchor, so the selection runs from the press to the pointer; a pointer
  // beyond the field's edge also scrolls the text.
  MoveTo(OffsetAt(LocalX(event.position)), true);
}

void TextInput::OnPointerClick(const PointerEventData& event) {
  if (event.button == PointerButton::Left && !focused_) Focus();
  focusedByPress_ = false;
}

void TextInput::OnDisable() {
  // Submit checks only the focus, not interactability, so onEndEdit is still raised while the
  // field is being disabled.
  if (focused_) Submit();
}

}  // namespace gb
