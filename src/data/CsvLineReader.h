#pragma once
// CsvLineReader: the line-oriented text reader under CsvReader. It reads its stream in
// chunks, recognises a byte-order mark at the very start (which then decides the encoding
// instead of the one given), decodes to UTF-8 and hands out physical lines: "\n", "\r" and
// "\r\n" each end a line and are not part of it; a last line without a terminator is
// still a line, and a terminator at the very end does not start an empty one.
#include <cstddef>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/TextDecoder.h"

namespace gb {

class CsvLineReader {
 public:
  CsvLineReader(std::unique_ptr<std::istream> stream, TextDecoder::Kind encoding);

  // The next line; the view stays valid until the next call. False when no line is left.
  // Throws DataError once the reader is closed.
  bool ReadLine(std::string_view& line);
  // Releases the stream; further reads fail.
  void Close();
  bool Closed() const { return closed_; }

 private:
  // Reads and decodes one more chunk; false once the stream is exhausted.
  bool Refill();

  std::unique_ptr<std::istream> stream_;
  TextDecoder::Kind given_;
  std::optional<TextDecoder> decoder_;  // chosen at the first chunk (mark or given)
  std::unique_ptr<char[]> chunk_;       // raw bytes; starts with the kept_ bytes of an
  std::size_t kept_ = 0;                // incomplete character from the last chunk
  std::string text_;                    // decoded text not yet handed out, from pos_
  std::size_t pos_ = 0;
  std::size_t scan_ = 0;  // text_ before this holds no terminator of the current line
  bool eof_ = false;
  bool closed_ = false;
};

}  // namespace gb
