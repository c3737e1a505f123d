/*
 * Trims by moving two indexes inwards, so an all-blank text becomes empty and Error refuses it;
 * Error itself expects trimmed text.
 */
#include "lobby/Nickname.h"

#include <cctype>

namespace gb {

std::string Nickname::Trim(const std::string& text) {
  // isspace is undefined for negative values, which a plain char can hold.
  const auto is_space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_space(text[begin])) ++begin;
  while (end > begin && is_space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

const char* Nickname::Error(const std::string& trimmed) {
  if (trimmed.empty()) return "Nickname should NOT empty";
  if (trimmed[0] >= '0' && trimmed[0] <= '9') return "Nickname should NOT begin with number(0-9)";
  return nullptr;
}

}  // namespace gb
