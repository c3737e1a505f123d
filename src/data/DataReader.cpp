/*
 * Turns a table's bytes into records, drops those that carry no data and passes the others to a
 * callback. A failure gets its location in two stages on the way out: the overload that takes
 * bytes adds the record number, the one that takes a client adds the resource path.
 */
#include "data/DataReader.h"

#include "data/CsvReader.h"
#include "data/DataError.h"
#include "platform/engine/Client.h"

namespace gb {

std::string DataReader::LoadTableBytes(Client& client, std::string_view resource_file_name) {
  auto bytes = client.resources().LoadText(resource_file_name);
  if (!bytes) throw DataError("table resource not found", std::string(resource_file_name));
  return std::move(*bytes);
}

bool DataReader::IsDataRecord(const std::vector<std::string>& cells) {
  if (cells.empty()) return false;
  const std::string& first = cells.front();
  if (first.empty()) return false;
  return !(first.starts_with("#") || first.starts_with("//"));
}

void DataReader::ReadTable(std::string file, const DataProcessor& data_processor, std::string_view encoding) {
  CsvReader reader = CsvReader::FromBytes(std::move(file), encoding);
  try {
    for (const CsvReader::Row& cells : reader.RowEnumerator()) {
      if (IsDataRecord(cells)) data_processor(cells);
    }
  } catch (DataError& e) {
    // The path is not known here and stays empty for the caller to fill. The rethrow passes on
    // this same, now modified, object.
    e.Locate({}, reader.RowIndex());
    throw;
  }
}

void DataReader::ReadTable(Client& client, std::string_view resource_file_name, const DataProcessor& data_processor) {
  const std::string path(resource_file_name);
  try {
    ReadTable(LoadTableBytes(client, path), data_processor, client.Get<Settings>().sourceEncoding);
  } catch (DataError& e) {
    // Passing 0 keeps the record number the inner overload has set.
    e.Locate(path, 0);
    throw;
  }
}

}  // namespace gb
