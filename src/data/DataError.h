#pragma once
// DataError: the failure of reading a table. It names the table (resource path or file)
// and the record (the reader's RowIndex, counting from 1; 0 when the failure is not tied
// to one record, such as a missing resource), so a content author can find the line.
// Thrown inside the CSV and table readers; the table-loading boundary (CoreDataTables::Init,
// the data commands) catches it. Kept free of engine and fmt headers: the fuzz target
// builds the CSV reader on its own.
#include <cstdint>
#include <exception>
#include <string>

namespace gb {

class DataError : public std::exception {
 public:
  explicit DataError(std::string reason, std::string file = {}, std::int64_t record = 0);

  const std::string& Reason() const { return reason_; }
  const std::string& File() const { return file_; }
  std::int64_t Record() const { return record_; }
  // Fills in where the failure happened, keeping what an inner reader already set.
  void Locate(const std::string& file, std::int64_t record);

  // "Data/WeaponData: record 3: duplicate key 7" (the parts that are known).
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  void Compose();

  std::string reason_;
  std::string file_;
  std::int64_t record_;
  std::string message_;
};

}  // namespace gb
