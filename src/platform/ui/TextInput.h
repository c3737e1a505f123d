#pragma once
// TextInput: a single-line text field. A click while interactable gives it the keyboard
// focus; typed text goes in at the end (at most characterLimit characters when that is
// above 0, counted in UTF-8 code points; control characters are dropped); Submit() ends
// the edit. onValueChanged is raised on every change, onEndEdit with the final text when
// the edit ends (Enter, or the focus leaving).
#include <string>
#include <string_view>

#include "common/Event.h"
#include "common/MathTypes.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"

namespace gb {

class TextInput : public Selectable, public IPointerClickHandler {
 public:
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;
  int characterLimit = 0;
  std::string placeholder;
  float fontSize = 24.0f;
  Vec4 color{0.05f, 0.06f, 0.08f, 0.9f};
  Vec4 textColor{1.0f};

  const std::string& Text() const { return text_; }
  void SetText(std::string text) { Set(std::move(text), true); }
  void SetTextWithoutNotify(std::string text) { Set(std::move(text), false); }

  bool Focused() const { return focused_; }
  // False when it is not interactable.
  bool Focus();
  // Typing and editing, as the keyboard does it; ignored without the focus.
  void Type(std::string_view utf8);
  void Backspace();
  void Submit();
  void Blur();

  void OnPointerClick(const PointerEventData& event) override;
  void OnDisable() override;

 private:
  void Set(std::string text, bool notify);

  std::string text_;
  bool focused_ = false;
};

}  // namespace gb
