#pragma once
// Opens a small hidden window with the whole window platform on a client, under SDL's
// offscreen driver when there is no display. Tests skip, saying why, where no OpenGL
// context can be had.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/render/Screen.h"
#include "platform/render/gl/GlWindow.h"
#include "platform/ui/WindowPlatform.h"

namespace gb::test {

inline void UseOffscreenVideoWithoutDisplay() {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
}

// Of a PNG of `width` x `height` pixels, how many in the middle third have a red above 60
// (lit floor, not the dark clear colour); none when the file cannot be read or has
// another size.
inline std::optional<int> LitPixelsInTheMiddle(const std::string& png, int width, int height) {
  int w = 0, h = 0, channels = 0;
  unsigned char* rgba = stbi_load(png.c_str(), &w, &h, &channels, 4);
  if (rgba == nullptr) return std::nullopt;
  int lit = 0;
  for (int y = h / 3; y < 2 * h / 3; ++y) {
    for (int x = w / 3; x < 2 * w / 3; ++x) lit += rgba[(y * w + x) * 4] > 60 ? 1 : 0;
  }
  stbi_image_free(rgba);
  if (w != width || h != height) return std::nullopt;
  return lit;
}

inline WindowOptions TestWindowOptions(int width, int height) {
  WindowOptions options;
  options.width = width;
  options.height = height;
  options.hidden = true;
  options.vsync = false;
  return options;
}

// Null and `why` set when there is no GL context.
inline std::unique_ptr<WindowPlatform> OpenTestWindow(Client& client, int width, int height, std::string* why) {
  UseOffscreenVideoWithoutDisplay();
  return WindowPlatform::Open(client, TestWindowOptions(width, height), why);
}

// A client with an empty scene drawn into a hidden window, and what the drawing tests read
// back from it. Call OpenOrSkip() first in SetUp and return when it skipped.
class DrawnWindowTest : public ::testing::Test {
 protected:
  void OpenOrSkip(const char* scene, int width, int height) {
    client.scenes().Register(scene, [](Scene&) {});
    client.scenes().LoadSceneNow(scene);
    std::string error;
    platform = OpenTestWindow(client, width, height, &error);
    if (!platform) GTEST_SKIP() << "no OpenGL context can be had here, so nothing is drawn: " << error;
  }
  // The window platform goes before its client.
  void TearDown() override { platform.reset(); }

  // One whole frame, read back before the swap.
  Image8 Frame() {
    platform->PumpEvents();
    client.Tick(1.0f / 60.0f);
    Image8 image = platform->window().ReadPixels();
    platform->Swap();
    return image;
  }
  // Drawable pixels per screen pixel (1 unless the display is HiDPI).
  float Dpi() { return platform->window().DrawableHeight() / static_cast<float>(client.Get<Screen>().Height()); }
  // The RGBA bytes of a drawable pixel, counted from the bottom-left as GL does.
  static const std::uint8_t* PixelAt(const Image8& image, int x, int y_from_bottom) {
    const auto row = static_cast<std::size_t>(image.height - 1 - y_from_bottom);
    return &image.rgba[(row * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x)) * 4];
  }

  Client client;
  std::unique_ptr<WindowPlatform> platform;
};

}  // namespace gb::test
