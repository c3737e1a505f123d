#include "data/CsvLineReader.h"

#include <cstring>

#include "data/DataError.h"

namespace gb {
namespace {
constexpr std::size_t kChunk = std::size_t{64} * 1024;
}  // namespace

CsvLineReader::CsvLineReader(std::unique_ptr<std::istream> stream, TextDecoder::Kind encoding)
    : stream_(std::move(stream)), given_(encoding) {}

void CsvLineReader::Close() {
  closed_ = true;
  stream_.reset();
  chunk_.reset();
  kept_ = 0;
  std::string().swap(text_);
  pos_ = scan_ = 0;
}

bool CsvLineReader::Refill() {
  if (eof_) return false;
  text_.erase(0, pos_);
  scan_ -= pos_;
  pos_ = 0;
  // No decoder keeps more than three bytes of an incomplete character.
  if (!chunk_) chunk_ = std::make_unique_for_overwrite<char[]>(kChunk + 4);
  std::size_t got = 0;
  if (stream_) {
    stream_->read(chunk_.get() + kept_, static_cast<std::streamsize>(kChunk));
    got = static_cast<std::size_t>(stream_->gcount());
  }
  // read() only comes back short at the end of the stream (or on an error, which ends it too).
  if (got < kChunk) eof_ = true;
  std::string_view bytes(chunk_.get(), kept_ + got);
  if (!decoder_) {
    // The first chunk holds at least four bytes unless the whole input is shorter.
    const auto bom = TextDecoder::DetectBom(bytes);
    decoder_.emplace(bom ? bom->kind : given_);
    if (bom) bytes.remove_prefix(bom->length);
  }
  bytes.remove_prefix(decoder_->Decode(bytes, eof_, text_));
  std::memmove(chunk_.get(), bytes.data(), bytes.size());
  kept_ = bytes.size();
  return true;
}

bool CsvLineReader::ReadLine(std::string_view& line) {
  if (closed_) throw DataError("Cannot read from a closed CSV input.");
  for (;;) {
    const char* s = text_.data();
    const std::size_t size = text_.size();
    std::size_t i = scan_;
    while (i < size && s[i] != '\n' && s[i] != '\r') ++i;
    if (i < size) {
      if (s[i] == '\r' && i + 1 == size && !eof_) {
        // "\r" as the last decoded character: a "\n" may follow in the next chunk.
        scan_ = i;
        Refill();
        continue;
      }
      line = std::string_view(s + pos_, i - pos_);
      pos_ = i + 1;
      if (s[i] == '\r' && pos_ < size && s[pos_] == '\n') ++pos_;
      scan_ = pos_;
      return true;
    }
    if (eof_) {
      if (pos_ >= size) return false;
      line = std::string_view(s + pos_, size - pos_);
      pos_ = scan_ = size;
      return true;
    }
    scan_ = size;
    Refill();
  }
}

}  // namespace gb
