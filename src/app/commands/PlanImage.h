#pragma once
// PlanImage: a small RGBA canvas for drawing a level's plan seen from above, written out
// as PNG. World x runs right, world z up; one world unit is `scale` pixels.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/MathTypes.h"

namespace gb::app {

class PlanImage {
 public:
  // A canvas covering the world rectangle [min, max] (x and z) with a margin in pixels.
  PlanImage(Vec2 world_min, Vec2 world_max, float scale, int margin);

  int Width() const { return width_; }
  int Height() const { return height_; }
  Vec2 ToPixel(const Vec3& world) const;

  void Fill(const Vec4& colour);
  // An axis-aligned world rectangle given by its centre and size on x and z.
  void FillRect(const Vec3& centre, const Vec3& size, const Vec4& colour);
  // A convex world polygon (x and z of its points).
  void FillPolygon(const std::vector<Vec3>& points, const Vec4& colour);
  void DrawPolygon(const std::vector<Vec3>& points, const Vec4& colour);
  void FillCircle(const Vec3& centre, float radius_pixels, const Vec4& colour);
  void DrawLine(Vec2 a, Vec2 b, const Vec4& colour);
  // Text with its top-left corner at a pixel, `size` times the 6-pixel-high base font.
  void DrawText(Vec2 pixel, std::string_view text, int size, const Vec4& colour);

  // False (with the reason in `error`) when the file cannot be written.
  bool WritePng(const std::string& path, std::string* error) const;
  // RGBA rows, top row first.
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

 private:
  void Blend(int x, int y, const Vec4& colour);
  void FillPixelPolygon(const std::vector<Vec2>& points, const Vec4& colour);

  Vec2 min_;
  float scale_;
  int margin_;
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;  // RGBA rows, top row first
};

}  // namespace gb::app
