#pragma once
// TextInput: a single-line text field that edits as a desktop's does. A click while
// interactable gives it the keyboard focus; gaining the focus selects the whole text, so
// typing replaces it. A cursor (a byte offset, always at a UTF-8 code point boundary) and
// a selection anchor: the arrows, Home and End move the cursor (with Shift they extend
// the selection); typed text replaces the selection; Backspace and Delete remove the
// selection or one letter; Ctrl+A selects all, Ctrl+C / Ctrl+X / Ctrl+V copy, cut and
// paste through the input's clipboard; a press on a focused field places the cursor and a
// drag selects. At most characterLimit characters when that is above 0 (UTF-8 code
// points); control characters are dropped. onValueChanged is raised on every change,
// onEndEdit with the final text when the edit ends (Return, or the focus leaving).
//
// A double press (two presses on the focused field within kDoublePressSeconds and a few
// units of each other) selects the word under it.
//
// Where a press lands in the text needs the drawn glyphs' widths: the drawing backend sets
// TextInput::measure; without one (headless) every letter is half the font size wide.
// A text wider than the field scrolls sideways, as little as keeps the cursor in view
// (Scroll(): the canvas units of text hidden on the left); the backend draws it clipped.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "common/Event.h"
#include "common/MathTypes.h"
#include "platform/input/IInput.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"

namespace gb {

// Selectable already takes the pointer's presses (its pressed look).
class TextInput : public Selectable, public IPointerClickHandler, public IDragHandler {
 public:
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;
  int characterLimit = 0;
  std::string placeholder;
  float fontSize = 24.0f;
  Vec4 color{0.05f, 0.06f, 0.08f, 0.9f};
  Vec4 textColor{1.0f};
  // Canvas units between the field's left edge and its text.
  static constexpr float kTextInset = 8.0f;
  static constexpr float kDoublePressSeconds = 0.4f;

  // The width of `text` drawn at `size`, in the same units.
  using Measure = std::function<float(std::string_view text, float size)>;
  static Measure measure;
  static float Width(std::string_view text, float size);

  const std::string& Text() const { return text_; }
  // Replaces the text; the cursor goes to its end, nothing selected.
  void SetText(const std::string& text) { Set(text, true); }
  void SetTextWithoutNotify(const std::string& text) { Set(text, false); }

  bool Focused() const { return focused_; }
  // Takes the keyboard focus with the whole text selected; false when not interactable.
  bool Focus();
  void Submit();
  void Blur();

  // The cursor and the selection [SelectionStart, SelectionEnd) as byte offsets.
  std::size_t Cursor() const { return cursor_; }
  std::size_t SelectionStart() const { return std::min(cursor_, anchor_); }
  std::size_t SelectionEnd() const { return std::max(cursor_, anchor_); }
  std::string SelectedText() const;
  // Selects [begin, end), the cursor at `end` (offsets are moved to letter boundaries).
  void Select(std::size_t begin, std::size_t end);
  void SelectAll() { Select(0, text_.size()); }

  // Editing, as the keyboard does it; ignored without the focus.
  void Type(std::string_view utf8);
  void Backspace();
  void Delete();
  void MoveLeft(bool extend = false);
  void MoveRight(bool extend = false);
  void Home(bool extend = false);
  void End(bool extend = false);
  void Copy(IInput& clipboard) const;
  void Cut(IInput& clipboard);
  void Paste(const IInput& clipboard);
  // One entry of the frame's editing (typed text or an editing key).
  void Apply(const EditEvent& edit, IInput& input);

  // The byte offset nearest to `x` canvas units right of the text's left edge.
  std::size_t OffsetAt(float x) const;
  // Canvas units of the text scrolled out of view on the left (0 while it fits).
  float Scroll() const { return scroll_; }
  // Selects the word (a run of letters and digits, of spaces, or of other signs) at
  // `offset`.
  void SelectWordAt(std::size_t offset);

  void OnPointerClick(const PointerEventData& event) override;
  void OnPointerDown(const PointerEventData& event) override;
  void OnDrag(const PointerEventData& event) override;
  void OnDisable() override;

 private:
  void Set(const std::string& text, bool notify);
  // Replaces the selection with `utf8` (cleaned, within the limit).
  void ReplaceSelection(std::string_view utf8);
  void MoveTo(std::size_t offset, bool extend);
  // Scrolls as little as puts the cursor in view, and no further than the text's end.
  void KeepCursorInView();
  // The text's room in the field, in canvas units (0: unknown, nothing scrolls).
  float VisibleWidth() const;
  // The offset of the letter drawn at `x` (text units), the text's size right of it.
  std::size_t LetterAt(float x) const;
  // A press at `x` (text units) on the focused field: the second of a double press?
  bool DoublePress(float x);
  std::size_t Previous(std::size_t offset) const;
  std::size_t Next(std::size_t offset) const;
  // Canvas units right of the text's left edge of a pointer's screen position.
  float LocalX(const Vec2& screen_position) const;
  bool Editable() const { return focused_ && IsInteractable(); }

  std::string text_;
  std::size_t cursor_ = 0;
  std::size_t anchor_ = 0;
  bool focused_ = false;
  // The press that gave the focus selects all; its click must not place the cursor.
  bool focusedByPress_ = false;
  float scroll_ = 0.0f;
  // The last press on the focused field (game time, text units); a double press's second
  // press starts afresh.
  double lastPressTime_ = -1.0;
  float lastPressX_ = 0.0f;
};

}  // namespace gb
