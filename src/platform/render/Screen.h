#pragma once
// Screen: the size in pixels of the client's drawing surface and its DPI scale. The window
// backend writes it on every resize; headless clients keep the default 1280 x 720. Screen
// coordinates have their origin at the bottom-left corner, x to the right, y up; the
// cameras, the UI's rects and the pointer all use them.
#include "common/MathTypes.h"

namespace gb {

class Screen {
 public:
  int Width() const { return width_; }
  int Height() const { return height_; }
  Vec2 Size() const { return Vec2(static_cast<float>(width_), static_cast<float>(height_)); }
  float Aspect() const { return height_ > 0 ? static_cast<float>(width_) / static_cast<float>(height_) : 1.0f; }
  // Display pixels per logical pixel (2 on a HiDPI display).
  float DpiScale() const { return dpiScale_; }

  // Sizes below one pixel are raised to one.
  void SetSize(int width, int height) {
    width_ = width < 1 ? 1 : width;
    height_ = height < 1 ? 1 : height;
  }
  void SetDpiScale(float scale) { dpiScale_ = scale > 0.0f ? scale : 1.0f; }

 private:
  int width_ = 1280;
  int height_ = 720;
  float dpiScale_ = 1.0f;
};

}  // namespace gb
