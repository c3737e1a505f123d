// Fuzz target: the CSV reader. Any bytes, in any of several encodings, must read to
// records or to a DataError without a crash, a hang or a sanitizer report; every cell
// escapes and unescapes back to itself and is valid UTF-8; and on short texts the
// scanner's split and run-on decisions equal those of a regex engine running the two
// classic patterns.
// sources: src/data/Csv.cpp src/data/CsvReader.cpp src/data/CsvLineReader.cpp
// sources: src/data/TextDecoder.cpp src/data/DataError.cpp
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "data/Csv.h"
#include "data/CsvReader.h"
#include "data/DataError.h"

namespace {

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view s) {
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t need;
    char32_t cp;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      need = 1, cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      need = 2, cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      need = 3, cp = b & 0x07;
    } else {
      return false;
    }
    if (i + need >= s.size()) return false;
    for (std::size_t k = 1; k <= need; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < kMin[need] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += need + 1;
  }
  return true;
}

void CheckAgainstRegex(const std::string& text) {
  static const std::regex splitter(",(?=(?:[^\"]*\"[^\"]*\")*(?![^\"]*\"))");
  static const std::regex run_on("^[^\"]*(?:\"[^\"]*\"[^\"]*)*\"[^\"]*$");
  std::vector<std::size_t> expected;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), splitter); it != std::sregex_iterator(); ++it) {
    expected.push_back(static_cast<std::size_t>(it->position()));
  }
  std::vector<std::string_view> cells;
  gb::CsvReader::SplitRecord(text, cells);
  if (cells.size() != expected.size() + 1) std::abort();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (static_cast<std::size_t>(cells[i].data() + cells[i].size() - text.data()) != expected[i]) std::abort();
  }
  if (gb::CsvReader::HasOpenQuotedCell(text) != std::regex_search(text, run_on)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kEncodings[] = {"UTF-8",    "UTF-16LE",   "UTF-16BE", "UTF-32LE",
                                           "UTF-32BE", "ISO-8859-1", "ASCII"};
  const char* encoding = kEncodings[data[0] % (sizeof kEncodings / sizeof kEncodings[0])];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  try {
    gb::CsvReader reader = gb::CsvReader::FromBytes(bytes, encoding);
    std::int64_t records = 0;
    for (const auto& row : reader.RowEnumerator()) {
      if (reader.RowIndex() != ++records || row.empty()) std::abort();
      for (const std::string& cell : row) {
        if (!IsValidUtf8(cell)) std::abort();
        if (gb::Csv::Unescape(gb::Csv::Escape(cell)) != cell) std::abort();
      }
    }
  } catch (const gb::DataError&) {
    // Malformed input (a lone quote cell) is reported, not crashed on.
  }

  // The regex engine recurses per character: keep its texts short.
  if (bytes.size() <= 96) CheckAgainstRegex(bytes);
  return 0;
}
