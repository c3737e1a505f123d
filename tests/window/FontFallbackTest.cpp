#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "WindowFixture.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/GlWindow.h"
#include "platform/ui/imgui/ImGuiUi.h"

namespace gb {
namespace {

// A font file that is missing, empty or not a font leaves the UI on the built-in font
// (the font library itself would abort the process on the last two).
TEST(FontFallbackTest, BadFontFilesFallBackToTheBuiltInFont) {
  test::UseOffscreenVideoWithoutDisplay();
  std::string error;
  auto window = GlWindow::Open(test::TestWindowOptions(160, 120), &error);
  if (!window) GTEST_SKIP() << "no OpenGL context can be had here: " << error;
  GlRenderer renderer(*window);
  const auto dir = std::filesystem::temp_directory_path() / ("gb_font_fallback_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "empty.ttf", std::ios::binary).flush();
  {
    std::ofstream junk(dir / "junk.ttf", std::ios::binary);
    std::mt19937 bytes(7);
    for (int i = 0; i < 5000; ++i) junk.put(static_cast<char>(bytes()));
  }
  for (const char* name : {"missing.ttf", "empty.ttf", "junk.ttf"}) {
    ImGuiUi ui(*window, renderer, (dir / name).string());
    EXPECT_FALSE(ui.FontLoaded()) << name;
  }
  if (std::filesystem::exists(ImGuiUi::kDefaultFont)) {
    ImGuiUi ui(*window, renderer);
    EXPECT_TRUE(ui.FontLoaded());
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace gb
