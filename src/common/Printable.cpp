/*
 * Both public functions walk the text one UTF-8 sequence at a time through DecodeAt. Printable
 * rewrites what it must not pass through and carries on, while UnsafeTextReason stops at the first
 * such sequence and describes it.
 */
#include "common/Printable.h"

#include <fmt/format.h>

#include <algorithm>

namespace gb {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// The bidirectional formatting characters: marks, embeddings, overrides and isolates.
bool IsBidiControl(char32_t c) {
  return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// The code point of the UTF-8 sequence at text[i] and its length; length 0 when the bytes
// there are not UTF-8 (overlong forms, surrogates and values past U+10FFFF included).
std::size_t DecodeAt(std::string_view text, std::size_t i, char32_t& out) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char c = b(0);
  std::size_t n = 0;
  char32_t v = 0;
  char32_t least = 0;
  if (c < 0x80) {
    out = c;
    return 1;
  } else if ((c & 0xe0) == 0xc0) {
    n = 2, v = c & 0x1f, least = 0x80;
  } else if ((c & 0xf0) == 0xe0) {
    n = 3, v = c & 0x0f, least = 0x800;
  } else if ((c & 0xf8) == 0xf0) {
    n = 4, v = c & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is refused here, before the loop reads past it.
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(k) & 0xc0) != 0x80) return 0;
    v = (v << 6) | (b(k) & 0x3f);
  }
  // The bytes c0 af decode to 0x2f, below the 0x80 that two bytes must reach, so they are refused
  // as overlong.
  if (v < least || v > 0x10ffff || (v >= 0xd800 && v <= 0xdfff)) return 0;
  out = v;
  return n;
}

}  // namespace

std::string Printable(std::string_view text, std::size_t max_bytes) {
  std::string out;
  out.reserve(std::min(text.size(), max_bytes) + 3);
  for (std::size_t i = 0; i < text.size();) {
    // The limit counts bytes of input, not of output: 64 control bytes come out as 256 characters.
    // A sequence that starts before the limit is copied whole, and a text ending exactly at it
    // gets no dots.
    if (i >= max_bytes) {
      out += "...";
      break;
    }
    char32_t c = 0;
    const std::size_t n = DecodeAt(text, i, c);
    if (n == 0 || (n == 1 && IsControl(static_cast<unsigned char>(text[i])))) {
      out += fmt::format("\\x{:02x}", static_cast<unsigned char>(text[i]));
      ++i;
    } else if (c >= 0x80 && c <= 0x9f) {
      // Written by code point, so the two bytes c2 9b become \x9b.
      out += fmt::format("\\x{:02x}", static_cast<unsigned>(c));
      i += n;
    } else if (IsBidiControl(c)) {
      out += fmt::format("\\u{{{:04x}}}", static_cast<unsigned>(c));
      i += n;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string UnsafeTextReason(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const std::size_t n = DecodeAt(text, i, c);
    // Tested first because c is still 0 here and would be reported as U+0000.
    if (n == 0)
      return fmt::format("it is not valid UTF-8 (byte {} is 0x{:02x})", i + 1, static_cast<unsigned char>(text[i]));
    if (c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f)) {
      return fmt::format("it holds the control character U+{:04X}", static_cast<unsigned>(c));
    }
    if (IsBidiControl(c)) {
      return fmt::format("it holds U+{:04X}, which reorders the text shown after it", static_cast<unsigned>(c));
    }
    i += n;
  }
  return {};
}

}  // namespace gb
