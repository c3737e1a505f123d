/*
 * Checks the outer structure of font bytes and returns the first problem found as text, or
 * nothing. A file is read whole, its bytes are taken as a collection or a single font, and either
 * way one font header and its table directory are checked. What the tables contain is not
 * examined.
 */
#include "platform/ui/FontFile.h"

#include <fmt/format.h>

#include <cstdint>
#include <fstream>
#include <iterator>

namespace gb {
namespace {

// Most significant byte first, so 01 02 gives 258. The caller must have checked that the bytes lie
// inside data; more than 4 would not fit the result.
std::uint32_t BigEndian(std::string_view data, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(data[at + static_cast<std::size_t>(i)]);
  return v;
}

constexpr std::uint32_t Tag(const char (&t)[5]) {
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(t[0])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(t[1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(t[2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(t[3]));
}

// One font's header at `offset`: a known version tag and a table directory whose every
// table lies inside the data.
std::optional<std::string> SfntProblem(std::string_view data, std::size_t offset, const std::string& name) {
  // The offset is compared first, because the unsigned subtraction would wrap for one past the
  // end.
  if (offset > data.size() || data.size() - offset < 12) return fmt::format("{}: too short for a font", name);
  const std::uint32_t version = BigEndian(data, offset, 4);
  if (version != 0x00010000u && version != Tag("true") && version != Tag("OTTO")) {
    return fmt::format("{}: not a TrueType or OpenType font", name);
  }
  const std::size_t tables = BigEndian(data, offset + 4, 2);
  if (tables == 0) return fmt::format("{}: the font has no tables", name);
  // The directory must fit before its entries are read: 60 bytes leave room for (60 - 12) / 16 = 3
  // tables, so a count of 4 is refused.
  if ((data.size() - offset - 12) / 16 < tables) return fmt::format("{}: the font's table directory is cut off", name);
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t entry = offset + 12 + i * 16;
    // Kept in 64 bits so the sum below cannot wrap; in 32 bits 0xFFFFFFF0 + 0x20 would be 0x10 and
    // pass. Table starts count from the beginning of data, not from this font's offset.
    const std::uint64_t start = BigEndian(data, entry + 8, 4);
    const std::uint64_t length = BigEndian(data, entry + 12, 4);
    if (start + length > data.size()) {
      return fmt::format("{}: font table {} lies past the end of the file", name, i);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> FontDataProblem(std::string_view data, const std::string& name) {
  if (data.size() >= 12 && BigEndian(data, 0, 4) == Tag("ttcf")) {
    // A collection: the first font is the one loaded.
    const std::size_t fonts = BigEndian(data, 8, 4);
    // The first font's offset occupies bytes 12 to 15, hence the 16 bytes needed.
    if (fonts == 0 || data.size() < 16) return fmt::format("{}: the font collection is empty", name);
    return SfntProblem(data, BigEndian(data, 12, 4), name);
  }
  return SfntProblem(data, 0, name);
}

std::optional<std::string> FontFileProblem(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fmt::format("{}: cannot be opened", path);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fmt::format("{}: cannot be read", path);
  return FontDataProblem(data, path);
}

}  // namespace gb
