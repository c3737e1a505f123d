/*
 * Converts bytes in one of seven encodings to UTF-8, chunk by chunk. Find and DetectBom pick a
 * Kind from a name or from leading bytes, and Decode branches on the kind the decoder was built
 * with. The multi-byte decoders stop before a character that the end of the chunk cuts off and
 * return the count consumed, so the caller must pass the remainder again. Nothing but the kind is
 * kept between calls.
 */
#include "data/TextDecoder.h"

#include <cstdint>
#include <cstring>

namespace gb {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Expects a code point up to 10FFFF that is not a surrogate; callers substitute kReplacement
// beforehand. Example: U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Lowers ASCII letters only, whatever the locale: "ISO-8859-1" becomes "iso88591", the form Find
// compares with.
std::string Normalize(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

// Length of the ASCII run at the start of [p, p + n), eight bytes at a time.
std::size_t AsciiRun(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  while (i + 8 <= n) {
    std::uint64_t word;
    // memcpy allows a read from an address that is not aligned for a 64-bit word.
    std::memcpy(&word, p + i, 8);
    // The mask holds the top bit of each byte, so byte order does not matter. A non-zero result
    // means one of the eight is not ASCII, and the loop below finds which.
    if ((word & 0x8080808080808080ULL) != 0) break;
    i += 8;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

}  // namespace

std::optional<TextDecoder::Kind> TextDecoder::Find(std::string_view name) {
  const std::string n = Normalize(name);
  if (n == "utf8") return Kind::Utf8;
  if (n == "utf16" || n == "utf16le" || n == "unicode") return Kind::Utf16LE;
  if (n == "utf16be" || n == "unicodefffe" || n == "bigendianunicode") return Kind::Utf16BE;
  if (n == "utf32" || n == "utf32le") return Kind::Utf32LE;
  if (n == "utf32be") return Kind::Utf32BE;
  if (n == "usascii" || n == "ascii") return Kind::Ascii;
  if (n == "iso88591" || n == "latin1") return Kind::Latin1;
  return std::nullopt;
}

std::optional<TextDecoder::Bom> TextDecoder::DetectBom(std::string_view bytes) {
  auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const std::size_t n = bytes.size();
  if (n >= 2 && at(0) == 0xFE && at(1) == 0xFF) return Bom{Kind::Utf16BE, 2};
  if (n >= 2 && at(0) == 0xFF && at(1) == 0xFE) {
    // The longer mark must be tested before the shorter one is accepted: FF FE 00 00 has length 4,
    // FF FE 41 00 has length 2.
    if (n >= 4 && at(2) == 0 && at(3) == 0) return Bom{Kind::Utf32LE, 4};
    return Bom{Kind::Utf16LE, 2};
  }
  if (n >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) return Bom{Kind::Utf8, 3};
  if (n >= 4 && at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF) return Bom{Kind::Utf32BE, 4};
  return std::nullopt;
}

std::size_t TextDecoder::Decode(std::string_view bytes, bool final, std::string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  switch (kind_) {
    case Kind::Utf8: return DecodeUtf8(p, n, final, out);
    case Kind::Utf16LE:
    case Kind::Utf16BE: return DecodeUtf16(p, n, final, out);
    case Kind::Utf32LE:
    case Kind::Utf32BE: return DecodeUtf32(p, n, final, out);
    case Kind::Ascii:
    case Kind::Latin1:
      for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = p[i];
        // A Latin-1 byte equals its code point, so E9 becomes C3 A9; under Ascii the same byte
        // becomes U+FFFD.
        AppendUtf8(kind_ == Kind::Ascii && c >= 0x80 ? kReplacement : c, out);
      }
      return n;
  }
  return n;
}

// Each maximal invalid subsequence becomes one U+FFFD (the Unicode "best practice").
std::size_t TextDecoder::DecodeUtf8(const unsigned char* p, std::size_t n, bool final, std::string& out) {
  std::size_t i = 0;
  while (i < n) {
    const std::size_t run = AsciiRun(p + i, n - i);
    out.append(reinterpret_cast<const char*>(p + i), run);
    i += run;
    if (i >= n) break;
    const unsigned char b = p[i];
    std::size_t need;
    // These bounds apply to the first continuation byte only; later ones take 80 to BF. The
    // narrowed ranges below shut out overlong forms (E0, F0), surrogates (ED) and values above
    // 10FFFF (F4).
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      // Stray continuation bytes and C0, C1 and F5 to FF cannot start a character, so each is
      // replaced by itself.
      AppendUtf8(kReplacement, out);
      ++i;
      continue;
    }
    std::size_t got = 0;
    bool bad = false;
    while (got < need) {
      if (i + 1 + got >= n) break;
      const unsigned char c = p[i + 1 + got];
      const unsigned char min = got == 0 ? lo : 0x80;
      const unsigned char max = got == 0 ? hi : 0xBF;
      if (c < min || c > max) {
        bad = true;
        break;
      }
      ++got;
    }
    if (got == need) {
      out.append(reinterpret_cast<const char*>(p + i), need + 1);
      i += need + 1;
    } else if (bad || final) {
      // Skips the lead byte and the continuation bytes accepted so far, but not the offending
      // byte, which may start a character: E2 82 41 gives one U+FFFD and then "A".
      AppendUtf8(kReplacement, out);
      i += 1 + got;
    } else {
      return i;  // the character continues in the next chunk
    }
  }
  return n;
}

std::size_t TextDecoder::DecodeUtf16(const unsigned char* p, std::size_t n, bool final, std::string& out) {
  const bool le = kind_ == Kind::Utf16LE;
  auto unit = [&](std::size_t i) -> char32_t {
    return le ? static_cast<char32_t>(p[i] | (p[i + 1] << 8)) : static_cast<char32_t>((p[i] << 8) | p[i + 1]);
  };
  std::size_t i = 0;
  while (i + 2 <= n) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 4 > n) {
        // The low half may come with the next chunk, so the high surrogate is left unconsumed.
        if (!final) return i;
        AppendUtf8(kReplacement, out);
        i += 2;
        continue;
      }
      const char32_t v = unit(i + 2);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        // Each half carries ten bits: D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600, all in
        // hex.
        AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00), out);
        i += 4;
      } else {
        AppendUtf8(kReplacement, out);
        // Consumes the unpaired high half only; the unit after it is read again on its own.
        i += 2;
      }
    } else {
      // A surrogate that gets here is a low half with no high half before it.
      AppendUtf8(IsSurrogate(u) ? kReplacement : u, out);
      i += 2;
    }
  }
  if (i < n) {
    if (!final) return i;
    AppendUtf8(kReplacement, out);
  }
  return n;
}

std::size_t TextDecoder::DecodeUtf32(const unsigned char* p, std::size_t n, bool final, std::string& out) {
  const bool le = kind_ == Kind::Utf32LE;
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    // The top byte is widened before its shift, since shifting an int by 24 could reach the sign
    // bit.
    const char32_t c =
        le ? static_cast<char32_t>(p[i] | (p[i + 1] << 8) | (p[i + 2] << 16) | (static_cast<char32_t>(p[i + 3]) << 24))
           : static_cast<char32_t>((static_cast<char32_t>(p[i]) << 24) | (p[i + 1] << 16) | (p[i + 2] << 8) | p[i + 3]);
    AppendUtf8(c > 0x10FFFF || IsSurrogate(c) ? kReplacement : c, out);
  }
  // One to three bytes are left over; at the end of input they become a single U+FFFD.
  if (i < n) {
    if (!final) return i;
    AppendUtf8(kReplacement, out);
  }
  return n;
}

}  // namespace gb
