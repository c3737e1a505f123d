#include "data/CsvLineReader.h"

#include "data/DataError.h"

namespace gb {
namespace {
constexpr std::size_t kChunk = 64 * 1024;
}  // namespace

CsvLineReader::CsvLineReader(std::unique_ptr<std::istream> stream, TextDecoder::Kind encoding)
    : stream_(std::move(stream)), given_(encoding) {}

void CsvLineReader::Close() {
  closed_ = true;
  stream_.reset();
  std::string().swap(raw_);
  std::string().swap(text_);
  pos_ = scan_ = 0;
}

bool CsvLineReader::Refill() {
  if (eof_) return false;
  text_.erase(0, pos_);
  scan_ -= pos_;
  pos_ = 0;
  const std::size_t kept = raw_.size();
  raw_.resize(kept + kChunk);
  std::size_t got = 0;
  if (stream_) {
    stream_->read(raw_.data() + kept, static_cast<std::streamsize>(kChunk));
    got = static_cast<std::size_t>(stream_->gcount());
  }
  raw_.resize(kept + got);
  // read() only comes back short at the end of the stream (or on an error, which ends it too).
  if (got < kChunk) eof_ = true;
  std::size_t start = 0;
  if (!decoder_) {
    // The first chunk holds at least four bytes unless the whole input is shorter.
    if (auto bom = TextDecoder::DetectBom(raw_)) {
      decoder_.emplace(bom->kind);
      start = bom->length;
    } else {
      decoder_.emplace(given_);
    }
  }
  const std::size_t used = decoder_->Decode(std::string_view(raw_).substr(start), eof_, text_);
  raw_.erase(0, start + used);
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
