#pragma once
// DictionaryExt: fills a hash map from a table, keyed by each record's first field
// (see RecordReader.h for the record rules). A key that is already present fails the read
// at its record.
#include <string>
#include <string_view>
#include <unordered_map>

#include "data/RecordReader.h"
#include "platform/engine/Client.h"

namespace gb {

struct DictionaryExt {
  // Per-client setting (client.Get<DictionaryExt::Settings>()).
  struct Settings {
    std::string sourceEncoding = "UTF-8";
  };

  template <TableRecord T>
  static void ReadCsv(Client& client, std::unordered_map<RecordReader::KeyOf<T>, T>& dict, std::string_view filename) {
    RecordReader::Read<T>(client, filename, client.Get<Settings>().sourceEncoding, [&](T record) {
      const auto key = RecordReader::KeyOfRecord(record);
      if (!dict.emplace(key, std::move(record)).second) {
        throw DataError("duplicate key " + RecordReader::KeyText(key));
      }
    });
  }
};

}  // namespace gb
