/*
 * Turns CSV text into rows of unquoted cells. Next takes a physical line from the line reader,
 * joins further lines while a quoted cell is open, splits the record at its commas and unescapes
 * each piece into the caller's row. The buffers are reused from record to record, so the views in
 * split_ hold only until the next read.
 */
#include "data/CsvReader.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "data/Csv.h"
#include "data/DataError.h"

namespace gb {
namespace {

TextDecoder::Kind EncodingByName(std::string_view name) {
  if (auto kind = TextDecoder::Find(name)) return *kind;
  throw DataError("unknown text encoding \"" + std::string(name) + "\"");
}

std::size_t CountQuotes(std::string_view s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '"')); }

}  // namespace

CsvReader::CsvReader(const std::string& file_name, std::string_view encoding) : encoding_(EncodingByName(encoding)) {
  auto file = std::make_unique<std::ifstream>(file_name, std::ios::binary);
  if (!*file) throw DataError("cannot open the file", file_name);
  reader_ = std::make_unique<CsvLineReader>(std::move(file), encoding_);
}

CsvReader::CsvReader(std::unique_ptr<std::istream> stream, std::string_view encoding)
    : encoding_(EncodingByName(encoding)) {
  if (stream) reader_ = std::make_unique<CsvLineReader>(std::move(stream), encoding_);
}

CsvReader CsvReader::FromBytes(std::string bytes, std::string_view encoding) {
  return CsvReader(std::make_unique<std::istringstream>(std::move(bytes)), encoding);
}

CsvReader::RowSequence CsvReader::RowEnumerator() { return RowSequence(*this); }

void CsvReader::Begin() {
  if (!reader_) throw DataError("I can't start reading without CSV input.");
  rowno_ = 0;
}

bool CsvReader::HasOpenQuotedCell(std::string_view record_text) { return CountQuotes(record_text) % 2 == 1; }

void CsvReader::SplitRecord(std::string_view text, std::vector<std::string_view>& cells) {
  cells.clear();
  // A comma splits when the quotes after it are even, that is when the quotes before it
  // have the parity of all quotes of the record.
  const std::size_t parity = CountQuotes(text) % 2;
  // In a,"b,c",d there are 2 quotes, so parity is 0: the commas with 0 and 2 quotes before them
  // split, the one with 1 does not.
  std::size_t seen = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      ++seen;
    } else if (c == ',' && seen % 2 == parity) {
      cells.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // The rest is a cell even when empty, so an empty record has one empty cell.
  cells.push_back(text.substr(start));
}

bool CsvReader::Next(Row& cells) {
  if (!reader_) throw DataError("I can't start reading without CSV input.");
  std::string_view line;
  if (!reader_->ReadLine(line)) {
    // Once closed, another Next throws instead of returning false again.
    reader_->Close();
    return false;
  }
  std::string_view text = line;
  if (HasOpenQuotedCell(line)) {
    // Copied because the next ReadLine invalidates the view.
    joined_.assign(line);
    std::size_t quotes = CountQuotes(line);
    // The input may end with the quote still open; the record is then split as it stands.
    while (quotes % 2 == 1 && reader_->ReadLine(line)) {
      joined_.push_back('\n');
      joined_.append(line);
      quotes += CountQuotes(line);
    }
    text = joined_;
  }
  // Counts records, not physical lines, and does so before unescaping so that an error carries
  // this record's own number.
  ++rowno_;
  SplitRecord(text, split_);
  cells.resize(split_.size());
  try {
    for (std::size_t i = 0; i < split_.size(); ++i) Csv::UnescapeTo(split_[i], cells[i]);
  } catch (DataError& e) {
    e.Locate({}, rowno_);
    throw;
  }
  return true;
}

}  // namespace gb
