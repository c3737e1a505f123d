/*
 * Copies text byte by byte and writes control characters as visible hex escapes, up to a limit.
 */
#include "common/Printable.h"

#include <fmt/format.h>

#include <algorithm>

namespace gb {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

}  // namespace

std::string Printable(std::string_view text, std::size_t max_bytes) {
  std::string out;
  out.reserve(std::min(text.size(), max_bytes) + 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The limit counts input bytes, not output: with a limit of 3, "abcd" becomes "abc..." while
    // "abc" stays whole.
    if (i >= max_bytes) {
      out += "...";
      break;
    }
    const auto c = static_cast<unsigned char>(text[i]);
    // U+0080..U+009F in UTF-8: 0xC2 followed by 0x80..0x9F.
    const bool c1 = c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9f;
    if (IsControl(c)) {
      out += fmt::format("\\x{:02x}", c);
    } else if (c1) {
      // Steps on to the second byte and drops the 0xC2, so the pair C2 85 comes out as one escape
      // for 85.
      out += fmt::format("\\x{:02x}", static_cast<unsigned char>(text[++i]));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace gb
