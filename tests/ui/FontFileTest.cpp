/*
 * Feeds small hand-built byte strings to the font check and compares the problem it reports, then
 * does the same through files on disk. The helpers write big-endian numbers and a font with a
 * single table, whose position and length each case chooses. No glyph data is needed, because the
 * cases concern only whether the header, the directory and the table ranges fit the data.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ui/FontFile.h"

namespace gb {
namespace {

// The casts keep the low eight bits of each shift, highest byte first: 0x00010000 becomes 00 01 00
// 00.
std::string Be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string Be16(std::uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }

// An sfnt header with one table of `length` bytes at `start`, padded to `size` bytes.
std::string OneTableFont(std::uint32_t start, std::uint32_t length, std::size_t size) {
  // The header takes 12 bytes and the table record 16, so 28 is the first offset behind the
  // directory.
  std::string f = Be32(0x00010000u) + Be16(1) + std::string(6, '\0') + "cmap" + Be32(0) + Be32(start) + Be32(length);
  f.resize(size, '\0');
  return f;
}

TEST(FontFileTest, OnlyAWholeFontStructurePasses) {
  struct Case {
    const char* what;
    std::string data;
    const char* problem;  // nullptr: accepted
  };
  // In 64 bytes, a table at 28 may be 36 long (28 + 36 = 64) but not 100. The huge offset plus
  // 0x20 would wrap to 0x10 in 32 bits and seem to fit, so the sum must not be taken that way.
  // Four table records need 12 + 64 = 76 bytes, and only 52 are given. In the good collection the
  // font begins at 16, and its table offset 44 counts from the start of the whole data.
  const Case cases[] = {
      {"empty", "", "too short"},
      {"text", "this is not a font at all, but long enough", "not a TrueType"},
      {"no tables", Be32(0x00010000u) + Be16(0) + std::string(6, '\0'), "no tables"},
      {"directory cut off", Be32(0x00010000u) + Be16(4) + std::string(6, '\0') + std::string(40, '\0'), "cut off"},
      {"table past the end", OneTableFont(28, 100, 64), "past the end"},
      {"table at the very end", OneTableFont(28, 36, 64), nullptr},
      {"huge offset", OneTableFont(0xfffffff0u, 0x20, 64), "past the end"},
      {"empty collection", "ttcf" + Be32(0x00010000u) + Be32(0), "collection is empty"},
      {"collection pointing outside", "ttcf" + Be32(0x00010000u) + Be32(1) + Be32(1000), "too short"},
      {"collection", "ttcf" + Be32(0x00010000u) + Be32(1) + Be32(16) + OneTableFont(44, 4, 48), nullptr},
  };
  for (const Case& c : cases) {
    const auto problem = FontDataProblem(c.data, "fonts/x.ttf");
    if (c.problem == nullptr) {
      // The streamed text is evaluated only on failure, so an empty result is not dereferenced.
      EXPECT_FALSE(problem) << c.what << ": " << *problem;
      continue;
    }
    ASSERT_TRUE(problem) << c.what;
    EXPECT_NE(problem->find("fonts/x.ttf"), std::string::npos) << *problem;
    EXPECT_NE(problem->find(c.problem), std::string::npos) << c.what << ": " << *problem;
  }
}

TEST(FontFileTest, FilesAreReadWhole) {
  // The process id keeps test runs at the same time out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("gb_font_file_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string missing = (dir / "missing.ttf").string();
  std::filesystem::remove(missing);
  ASSERT_TRUE(FontFileProblem(missing));
  EXPECT_NE(FontFileProblem(missing)->find("missing.ttf: cannot be opened"), std::string::npos);
  const std::string good = (dir / "good.ttf").string();
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // checked.
  std::ofstream(good, std::ios::binary) << OneTableFont(28, 36, 64);
  EXPECT_FALSE(FontFileProblem(good));
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // A real font is checked only where the system has it installed; elsewhere this part is passed
  // over.
  if (std::filesystem::exists(dejavu)) {
    EXPECT_FALSE(FontFileProblem(dejavu)) << *FontFileProblem(dejavu);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace gb
