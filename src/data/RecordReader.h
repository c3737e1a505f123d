#pragma once
// The generic record reading under DictionaryExt, ListExt and SortedListExt: each data
// record of a table becomes one record object whose public fields take the cells by
// position. A record type lists those fields in declaration order:
//
//   struct WeaponData {
//     int weaponID = 0;
//     int itemID = 0;
//     static constexpr auto Fields() { return std::tuple{&WeaponData::weaponID, &WeaponData::itemID}; }
//   };
//
// Field i takes cell i while both exist: a 32-bit integer field parses it as a decimal
// integer, a float field as a decimal number, a string field takes it unchanged. A field
// without a cell keeps its initial value; cells beyond the last field are ignored. A cell
// that does not parse fails the read (DataError at the record).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "data/CellValue.h"
#include "data/DataError.h"
#include "data/DataReader.h"

namespace gb {

// clang-format 14 splits a requires-expression and a templated lambda called where it stands.
// clang-format off
template <class T>
concept TableRecord = std::is_default_constructible_v<T> && requires { T::Fields(); };
// clang-format on

template <class>
inline constexpr bool kUnsupportedField = false;

struct RecordReader {
  RecordReader() = delete;

  // The type of the record's first field: the key of the keyed containers.
  template <TableRecord T>
  using KeyOf = std::remove_cvref_t<decltype(std::declval<T&>().*std::get<0>(T::Fields()))>;

  template <class F>
  static void AssignCell(F& field, const std::string& cell, std::size_t index) {
    if constexpr (std::is_same_v<F, std::int32_t>) {
      const auto value = CellValue::ParseInt(cell);
      if (!value) throw DataError("cell " + std::to_string(index) + " \"" + cell + "\" is not a whole number");
      field = *value;
    } else if constexpr (std::is_same_v<F, float>) {
      const auto value = CellValue::ParseFloat(cell);
      if (!value) throw DataError("cell " + std::to_string(index) + " \"" + cell + "\" is not a number");
      field = *value;
    } else if constexpr (std::is_same_v<F, std::string>) {
      field = cell;
    } else {
      static_assert(kUnsupportedField<F>, "table record fields are int32, float or std::string");
    }
  }

  template <TableRecord T>
  static T Parse(const std::vector<std::string>& cells) {
    T record{};
    constexpr auto fields = T::Fields();
    // clang-format off
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((I < cells.size() ? AssignCell(record.*std::get<I>(fields), cells[I], I) : void()), ...);
    }(std::make_index_sequence<std::tuple_size_v<decltype(fields)>>{});
    // clang-format on
    return record;
  }

  template <TableRecord T>
  static const KeyOf<T>& KeyOfRecord(const T& record) {
    return record.*std::get<0>(T::Fields());
  }

  template <class K>
  static std::string KeyText(const K& key) {
    if constexpr (std::is_same_v<K, std::string>) {
      return "\"" + key + "\"";
    } else {
      return std::to_string(key);
    }
  }

  // Reads every data record of the table resource `filename` as a T and passes it to
  // `on_record`, which may throw DataError to end the read at that record.
  template <TableRecord T, class OnRecord>
  static void Read(Client& client, std::string_view filename, std::string_view encoding, OnRecord on_record) {
    const std::string path(filename);
    try {
      DataReader::ReadTable(
          DataReader::LoadTableBytes(client, path),
          [&](const std::vector<std::string>& cells) { on_record(Parse<T>(cells)); }, encoding);
    } catch (DataError& e) {
      e.Locate(path, 0);
      throw;
    }
  }
};

}  // namespace gb
