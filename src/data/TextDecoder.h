#pragma once
// TextDecoder: turns the bytes of a named text encoding into UTF-8, chunk by chunk, so a
// table can be decoded as it is read. Malformed input never fails: each invalid sequence
// becomes one U+FFFD, as the platform text readers do, so the result is always valid UTF-8.
// Known names (case, '-' and '_' ignored): UTF-8; UTF-16, UTF-16LE, Unicode; UTF-16BE,
// UnicodeFFFE; UTF-32, UTF-32LE; UTF-32BE; US-ASCII, ASCII; ISO-8859-1, Latin1.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace gb {

class TextDecoder {
 public:
  enum class Kind { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, Ascii, Latin1 };

  // Nullopt for a name this decoder does not know.
  static std::optional<Kind> Find(std::string_view name);

  struct Bom {
    Kind kind;
    std::size_t length;
  };
  // The byte-order mark that `bytes` start with, if any. Give at least four bytes unless
  // the input is shorter: "FF FE 00 00" (UTF-32LE) and "FF FE" (UTF-16LE) share a prefix.
  static std::optional<Bom> DetectBom(std::string_view bytes);

  explicit TextDecoder(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }

  // Appends the UTF-8 form of the whole characters at the start of `bytes` to `out` and
  // returns how many bytes that took; the rest (an incomplete character) must be given
  // again with the next chunk. With `final`, every byte is taken and an incomplete
  // character at the end becomes U+FFFD.
  std::size_t Decode(std::string_view bytes, bool final, std::string& out);

 private:
  std::size_t DecodeUtf8(const unsigned char* p, std::size_t n, bool final, std::string& out);
  std::size_t DecodeUtf16(const unsigned char* p, std::size_t n, bool final, std::string& out);
  std::size_t DecodeUtf32(const unsigned char* p, std::size_t n, bool final, std::string& out);

  Kind kind_;
};

}  // namespace gb
