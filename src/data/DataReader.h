#pragma once
// DataReader: reads a table resource through CsvReader and hands every data record to a
// row processor. The file rules of every table follow from its filter: there is no header
// row, blank records and records whose first cell is empty are skipped, and a record whose
// (unquoted) first cell starts with "#" or "//" is a comment. Cells reach the processor
// unquoted and untrimmed.
//
// Failures throw DataError, located at the table and record; a failure thrown by the
// processor ends the read at its record (records before it were delivered, none after).
// The reader is released in every case.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace gb {

class Client;

class DataReader {
 public:
  using DataProcessor = std::function<void(const std::vector<std::string>& cells)>;

  // Per-client setting (client.Get<DataReader::Settings>()): the encoding table resources
  // are stored in, looked up by name at every read (TextDecoder lists the known names).
  struct Settings {
    std::string sourceEncoding = "UTF-8";
  };

  DataReader() = default;

  // Reads the text resource at `resource_file_name` ("Data/WeaponData", no extension)
  // from the client's resources; a path with no resource fails before any record.
  static void ReadTable(Client& client, std::string_view resource_file_name, const DataProcessor& data_processor);
  // Reads `file`, the bytes of a table.
  static void ReadTable(std::string file, const DataProcessor& data_processor, std::string_view encoding = "UTF-8");

  // The bytes of a table resource; throws DataError when there is none.
  static std::string LoadTableBytes(Client& client, std::string_view resource_file_name);
  // False for blank and comment records, which every table reader skips.
  static bool IsDataRecord(const std::vector<std::string>& cells);
};

}  // namespace gb
