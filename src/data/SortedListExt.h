#pragma once
// SortedListExt: fills a sorted map from a table, keyed by each record's first field (see
// RecordReader.h for the record rules; a key already present fails the read at its
// record), and picks a value at random.
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "common/Random.h"
#include "data/RecordReader.h"
#include "platform/engine/Client.h"

namespace gb {

struct SortedListExt {
  // Per-client setting (client.Get<SortedListExt::Settings>()).
  struct Settings {
    std::string sourceEncoding = "UTF-8";
  };

  template <TableRecord T>
  static void ReadCsv(Client& client, std::map<RecordReader::KeyOf<T>, T>& data, std::string_view filename) {
    RecordReader::Read<T>(client, filename, client.Get<Settings>().sourceEncoding, [&](T record) {
      const auto key = RecordReader::KeyOfRecord(record);
      if (!data.emplace(key, std::move(record)).second) {
        throw DataError("duplicate key " + RecordReader::KeyText(key));
      }
    });
  }

  // A value drawn uniformly by position with the client's generator; none when empty.
  template <class K, class T>
  static std::optional<T> GetRandomValue(Random& random, const std::map<K, T>& data) {
    if (data.empty()) return std::nullopt;
    auto it = data.begin();
    std::advance(it, random.Range(0, static_cast<int>(data.size())));
    return it->second;
  }
};

}  // namespace gb
