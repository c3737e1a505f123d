#pragma once
// The rich-text markup that labels carry as given, e.g. "<Color=Red>Disconnected</Color>".
// Understood tags (names in any case): <color=NAME> or <color=#RRGGBB> / <color=#RRGGBBAA>
// and </color>, nested; <b>, <i>, <size=N> and their closing tags, which change no colour
// and are dropped. Anything else that looks like a tag, an unknown colour, or an unclosed
// '<' is kept as literal text, so no player-typed text is ever lost.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/MathTypes.h"

namespace gb {

struct TextRun {
  std::string text;
  Vec4 color;
  bool bold = false;
  bool operator==(const TextRun&) const = default;
};

namespace rich_text {

// Colour names: red, green, blue, white, black, yellow, cyan, magenta, grey/gray, orange,
// purple, brown, lime, navy, teal, olive, maroon, silver, aqua; or #RRGGBB[AA].
std::optional<Vec4> ParseColor(std::string_view name);
// The runs of text with their colours; `base` is the colour outside any <color> tag.
// Adjacent runs of the same look are merged; empty runs are dropped.
std::vector<TextRun> Parse(std::string_view text, const Vec4& base);
// The text a player reads: the markup removed.
std::string Strip(std::string_view text);

}  // namespace rich_text
}  // namespace gb
