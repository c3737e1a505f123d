/*
 * Writes small pictures to disk as PNG and reads one back with stb_image to compare the bytes,
 * then provokes failures to check the exact error text.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <stb_image.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/PngFile.h"

namespace gb {
namespace {

TEST(PngFileTest, WritesAPictureThatReadsBackPixelForPixel) {
  // Four RGBA pixels. The low alpha values, 128 and 6, would expose a writer that multiplies the
  // colour by alpha or drops it.
  const std::vector<std::uint8_t> rgba{255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255, 9, 8, 7, 6};
  const std::string path =
      (std::filesystem::temp_directory_path() / ("gb_png_file_test_" + std::to_string(getpid()) + ".png")).string();
  std::string error;
  ASSERT_TRUE(PngFile::Write(path, 2, 2, rgba.data(), error)) << error;
  int w = 0, h = 0, channels = 0;
  unsigned char* back = stbi_load(path.c_str(), &w, &h, &channels, 4);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(std::vector<std::uint8_t>(back, back + 16), rgba);
  stbi_image_free(back);
  std::filesystem::remove(path);
}

TEST(PngFileTest, EveryFailedWriteIsReportedWithItsReason) {
  const std::vector<std::uint8_t> rgba(4 * 64 * 64, 200);
  struct Case {
    std::string path;
    int size;
    std::string error;
  };
  // /dev/full opens normally and fails only when data is written, so an error that appears late
  // must be reported as well. The second path fails on opening, and the third has no pixels to
  // encode.
  const std::vector<Case> cases{
      {"/dev/full", 64, "cannot write /dev/full: No space left on device"},
      {"/nonexistent-dir/x.png", 64, "cannot write /nonexistent-dir/x.png: No such file or directory"},
      {"/tmp/gb_png_file_empty.png", 0, "cannot write /tmp/gb_png_file_empty.png: the picture could not be encoded"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(PngFile::Write(c.path, c.size, c.size, rgba.data(), error)) << c.path;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace gb
