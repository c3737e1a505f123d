/*
 * Keeps the raw text and a cache of its coloured runs, rebuilt on demand.
 */
#include "platform/ui/Label.h"

namespace gb {

void Label::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  runsValid_ = false;
  SetVerticesDirty();
}

std::string Label::PlainText() const { return richText ? rich_text::Strip(text_) : text_; }

const std::vector<TextRun>& Label::Runs() const {
  // richText is a public field and the colour is set in the base class, so neither resets
  // runsValid_; the values of the last build are compared instead.
  if (runsValid_ && runsRich_ == richText && runsColor_ == color_) return runs_;
  if (!richText) {
    runs_.clear();
    if (!text_.empty()) runs_.push_back({text_, color_, false});
  } else {
    runs_ = rich_text::Parse(text_, color_);
  }
  runsValid_ = true;
  runsRich_ = richText;
  runsColor_ = color_;
  return runs_;
}

}  // namespace gb
