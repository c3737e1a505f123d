#pragma once
// RenderTexture: an off-screen colour target a camera can draw into (the minimap) and an
// image can show. The GPU side is made by the window renderer on first use.
#include <string>

namespace gb {

class RenderTexture {
 public:
  RenderTexture(std::string name, int width, int height)
      : name_(std::move(name)), width_(width < 1 ? 1 : width), height_(height < 1 ? 1 : height) {}

  const std::string& Name() const { return name_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  float Aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }

 private:
  std::string name_;
  int width_;
  int height_;
};

}  // namespace gb
