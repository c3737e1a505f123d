#pragma once
// Number cells of the tables: decimal text, with white space (tab to carriage return and
// space) allowed around it and an optional sign. Nullopt when the text is not a number of
// the type, including an integer out of the 32-bit range.
#include <cstdint>
#include <optional>
#include <string_view>

namespace gb {

struct CellValue {
  CellValue() = delete;

  static std::optional<std::int32_t> ParseInt(std::string_view cell);
  // Digits with an optional fraction ('.' is the decimal separator) and exponent.
  static std::optional<float> ParseFloat(std::string_view cell);
};

}  // namespace gb
