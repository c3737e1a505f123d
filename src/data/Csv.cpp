/*
 * Quotes and unquotes one cell in a single pass over its characters.
 */
#include "data/Csv.h"

#include "data/DataError.h"

namespace gb {

std::string Csv::Escape(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  bool quote = false;
  for (char c : s) {
    // Doubled before the need for quoting is known, which works because a quote itself forces it.
    if (c == '"') out.push_back('"');
    out.push_back(c);
    for (char must : CHARACTERS_THAT_MUST_BE_QUOTED) quote = quote || c == must;
  }
  if (quote) {
    out.insert(out.begin(), '"');
    out.push_back('"');
  }
  return out;
}

void Csv::UnescapeTo(std::string_view s, std::string& out) {
  if (s.empty() || s.front() != '"' || s.back() != '"') {
    out.assign(s);
    return;
  }
  // A lone quote is both first and last character, and its size minus 2 would wrap around below.
  if (s.size() == 1) throw DataError("malformed cell: a lone double quote");
  const std::string_view inner = s.substr(1, s.size() - 2);
  out.clear();
  for (std::size_t i = 0; i < inner.size(); ++i) {
    out.push_back(inner[i]);
    // Skips the second quote of a pair, so three in a row give two.
    if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
  }
}

std::string Csv::Unescape(std::string_view s) {
  std::string out;
  UnescapeTo(s, out);
  return out;
}

}  // namespace gb
