#pragma once
// ListExt: appends the records of a table to a list in file order (see RecordReader.h for
// the record rules), and picks an element at random.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Random.h"
#include "data/RecordReader.h"
#include "platform/engine/Client.h"

namespace gb {

struct ListExt {
  // Per-client setting (client.Get<ListExt::Settings>()).
  struct Settings {
    std::string sourceEncoding = "UTF-8";
  };

  template <TableRecord T>
  static void ReadCsv(Client& client, std::vector<T>& data, std::string_view filename) {
    RecordReader::Read<T>(client, filename, client.Get<Settings>().sourceEncoding,
                          [&](T record) { data.push_back(std::move(record)); });
  }

  // An element drawn uniformly with the client's generator; none when the list is empty.
  template <class T>
  static std::optional<T> GetRandomValue(Random& random, const std::vector<T>& data) {
    if (data.empty()) return std::nullopt;
    return data[static_cast<std::size_t>(random.Range(0, static_cast<int>(data.size())))];
  }
};

}  // namespace gb
