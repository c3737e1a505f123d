#pragma once
// Label: a line (or lines, split at '\n') of text. The text is kept exactly as given,
// markup included; PlainText() is what the player reads and Runs() the coloured pieces
// the drawer shows. With richText off the markup is shown as typed.
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/RichText.h"

namespace gb {

enum class TextAlign { Left, Center, Right };

class Label : public Graphic {
 public:
  Label() { raycastTarget = false; }

  // Canvas units; the drawer scales it with the canvas.
  float fontSize = 24.0f;
  TextAlign alignment = TextAlign::Left;
  bool richText = true;
  // Text wider than the label's rect is drawn smaller to fit it (to no less than 60 % of
  // fontSize), for boxes of a fixed width that show words of any length.
  bool shrinkToFit = false;

  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  std::string PlainText() const;
  // Parsed once per change of text, colour or richText, so drawing a label that does not
  // change costs no parsing and no allocation.
  const std::vector<TextRun>& Runs() const;

  // Text is drawn by the text drawer, not as geometry.
  void OnPopulateMesh(UiMesh& mesh, const Rect& screen_rect) const override {}

 private:
  std::string text_;
  mutable std::vector<TextRun> runs_;
  mutable bool runsValid_ = false;
  mutable bool runsRich_ = true;
  mutable Vec4 runsColor_{0.0f};
};

}  // namespace gb
