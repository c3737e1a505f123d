#include <gtest/gtest.h>

#include <stb_easy_font.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/commands/PlanImage.h"

namespace gb {
namespace {

// Pixels the font's own quads cover at `size`, from an ample buffer: the oracle.
int FontArea(const std::string& text, int size) {
  std::vector<char> buffer(1 << 20);
  std::string copy = text;
  const int quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buffer.data(), static_cast<int>(buffer.size()));
  int area = 0;
  for (int q = 0; q < quads; ++q) {
    float a[2];
    float c[2];
    std::memcpy(a, &buffer[static_cast<std::size_t>(q) * 64], sizeof a);
    std::memcpy(c, &buffer[static_cast<std::size_t>(q) * 64 + 32], sizeof c);
    area += static_cast<int>((c[0] - a[0]) * (c[1] - a[1])) * size * size;
  }
  return area;
}

int LitPixels(const app::PlanImage& image) {
  int lit = 0;
  for (std::size_t i = 0; i < image.Pixels().size(); i += 4) lit += image.Pixels()[i] > 128 ? 1 : 0;
  return lit;
}

// Room ids on the plan are drawn whole: every stroke of every digit.
TEST(PlanImageTest, TextIsDrawnWithEveryStrokeOfItsGlyphs) {
  for (const std::string text : {"0", "8", "20", "18", "22", "1234567890", "88888888888888888888"}) {
    app::PlanImage image(Vec2(0), Vec2(300, 24), 1.0f, 0);  // wide enough for every text
    image.Fill(Vec4(0, 0, 0, 1));
    image.DrawText(Vec2(2.0f, 2.0f), text, 2, Vec4(1, 1, 1, 1));
    EXPECT_EQ(LitPixels(image), FontArea(text, 2)) << text;
  }
}

}  // namespace
}  // namespace gb
