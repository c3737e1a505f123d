/*
 * Trims the cell, drops one leading plus and lets from_chars parse the rest, which ignores the
 * locale.
 */
#include "data/CellValue.h"

#include <charconv>

namespace gb {
namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// from_chars takes a '-' but no '+'; a '+' before another sign is not a number.
std::string_view DropPlus(std::string_view s) {
  // "+5" becomes "5", while "+-5" and a lone "+" stay whole and then fail to parse.
  if (s.size() > 1 && s.front() == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  return s;
}

}  // namespace

std::optional<std::int32_t> CellValue::ParseInt(std::string_view cell) {
  const std::string_view s = DropPlus(Trim(cell));
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 10);
  // The whole text must be used up: "12a" yields 12 but stops before the letter, so it is refused,
  // and 2147483648 fails through ec.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<float> CellValue::ParseFloat(std::string_view cell) {
  const std::string_view s = DropPlus(Trim(cell));
  float value = 0.0f;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

}  // namespace gb
