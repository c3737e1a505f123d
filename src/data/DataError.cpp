/*
 * Composes the what() text from the parts that are known, and again each time an outer catch adds
 * a location.
 */
#include "data/DataError.h"

namespace gb {

DataError::DataError(std::string reason, std::string file, std::int64_t record)
    : reason_(std::move(reason)), file_(std::move(file)), record_(record) {
  Compose();
}

void DataError::Locate(const std::string& file, std::int64_t record) {
  // An empty file and record 0 mean unknown, so the innermost location wins over later calls.
  if (file_.empty()) file_ = file;
  if (record_ == 0) record_ = record;
  Compose();
}

void DataError::Compose() {
  message_.clear();
  if (!file_.empty()) message_ += file_ + ": ";
  if (record_ > 0) message_ += "record " + std::to_string(record_) + ": ";
  message_ += reason_;
}

}  // namespace gb
