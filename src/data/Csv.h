#pragma once
// Csv: quoting of a single cell. A cell is written quoted when it holds a comma, a double
// quote or a line feed (a carriage return alone does not force quoting); inside quotes a
// double quote is doubled. Unescape undoes that for a cell as read from a file.
#include <string>
#include <string_view>

namespace gb {

class Csv {
 public:
  Csv() = delete;

  static constexpr std::string_view QUOTE = "\"";
  static constexpr std::string_view ESCAPED_QUOTE = "\"\"";
  static constexpr char CHARACTERS_THAT_MUST_BE_QUOTED[] = {',', '"', '\n'};

  // `a,b` -> `"a,b"`, `say "hi"` -> `"say ""hi"""`, `plain` -> `plain`.
  static std::string Escape(std::string_view s);

  // A cell is unquoted only when a double quote is its very first and its very last
  // character: the two are removed and each pair of adjacent quotes becomes one, left to
  // right. Anything else comes back unchanged (no trimming). A cell that is one lone
  // double quote is malformed and throws DataError.
  static std::string Unescape(std::string_view s);
  // The same into `out`, reusing its storage (the reader's hot path).
  static void UnescapeTo(std::string_view s, std::string& out);
};

}  // namespace gb
