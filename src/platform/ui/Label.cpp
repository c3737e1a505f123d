#include "platform/ui/Label.h"

namespace gb {

void Label::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  SetVerticesDirty();
}

std::string Label::PlainText() const { return richText ? rich_text::Strip(text_) : text_; }

std::vector<TextRun> Label::Runs() const {
  if (!richText) return text_.empty() ? std::vector<TextRun>{} : std::vector<TextRun>{{text_, color_, false}};
  return rich_text::Parse(text_, color_);
}

}  // namespace gb
