#pragma once
// CsvReader: turns a byte stream into records, each an array of cell strings.
//
// Reading a record: take the next physical line (see CsvLineReader); while the record
// text holds an odd number of double quotes (a quoted cell is still open), append a line
// feed and the next line, until the input runs out. Then split at every comma that is
// followed, in the rest of the record text, by an even number of double quotes (with
// balanced quotes: exactly the commas outside quoted sections), and unquote each cell
// with Csv::Unescape. Cells are never trimmed. This is a hand-written scanner for the two
// classic patterns
//   ,(?=(?:[^"]*"[^"]*")*(?![^"]*"))     the splitting commas
//   ^[^"]*(?:"[^"]*"[^"]*)*"[^"]*$       a record text with an open quoted cell
// and makes the same decisions in one pass (the tests hold it against a regex engine).
//
// A reader is enumerated once: at the end of its input the line reader is closed, so a
// second enumeration fails. RowIndex() counts the records of the current enumeration
// (while the k-th record is handled it is k). Failures throw DataError located at the
// record.
#include <cstdint>
#include <istream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/CsvLineReader.h"

namespace gb {

class CsvReader {
 public:
  using Row = std::vector<std::string>;

  // Opens an existing file, read only; throws DataError when it cannot.
  CsvReader(const std::string& file_name, std::string_view encoding);
  // Throws DataError for an encoding name TextDecoder does not know.
  CsvReader(std::unique_ptr<std::istream> stream, std::string_view encoding);
  static CsvReader FromBytes(std::string bytes, std::string_view encoding);
  CsvReader(CsvReader&&) = default;
  CsvReader& operator=(CsvReader&&) = default;
  ~CsvReader() = default;

  class RowSequence;
  // The records, read lazily: nothing is read before the first one is asked for, and each
  // step reads as many lines as that record needs. The Row an iterator gives is reused
  // for the next record; copy it to keep it.
  RowSequence RowEnumerator();
  std::int64_t RowIndex() const { return rowno_; }
  // Closes the input; a later enumeration fails with "I can't start reading without CSV input.".
  void Dispose() { reader_.reset(); }

  // The pull form under RowEnumerator: Begin() starts an enumeration, Next() reads the
  // next record into `cells` (reusing its storage) and returns false at the end.
  void Begin();
  bool Next(Row& cells);

  // The two scanner decisions, on a whole record text.
  static bool HasOpenQuotedCell(std::string_view record_text);
  static void SplitRecord(std::string_view record_text, std::vector<std::string_view>& cells);

 private:
  TextDecoder::Kind encoding_;
  std::int64_t rowno_ = 0;
  std::unique_ptr<CsvLineReader> reader_;
  std::string joined_;                   // a record text of several lines
  std::vector<std::string_view> split_;  // raw cells of the current record
};

class CsvReader::RowSequence {
 public:
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Row;
    using difference_type = std::ptrdiff_t;
    using pointer = const Row*;
    using reference = const Row&;

    Iterator() = default;
    const Row& operator*() const { return sequence_->row_; }
    const Row* operator->() const { return &sequence_->row_; }
    Iterator& operator++() {
      if (!sequence_->reader_->Next(sequence_->row_)) sequence_ = nullptr;
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(std::default_sentinel_t) const { return sequence_ == nullptr; }

   private:
    friend class RowSequence;
    explicit Iterator(RowSequence* sequence) : sequence_(sequence) {}
    RowSequence* sequence_ = nullptr;
  };

  explicit RowSequence(CsvReader& reader) : reader_(&reader) {}
  // Starts the enumeration and reads the first record.
  Iterator begin() {
    reader_->Begin();
    Iterator it(this);
    ++it;
    return it;
  }
  std::default_sentinel_t end() const { return {}; }

 private:
  CsvReader* reader_;
  Row row_;
};

}  // namespace gb
