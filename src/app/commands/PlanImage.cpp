/*
 * Maps world x and z to pixels, paints rectangles, polygons, circles, lines and text into one RGBA
 * buffer, and hands that buffer to the PNG writer. Shapes given in world space go through ToPixel
 * first, and the pixels they cover end in Blend, which clips to the canvas and mixes the colour
 * in. Later drawing lies over earlier drawing, so a plan is built from the ground up, starting
 * with Fill. Text takes the same path: its glyph quads are filled as small polygons.
 */
#include "app/commands/PlanImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <stb_easy_font.h>

#include "platform/render/PngFile.h"

namespace gb::app {

PlanImage::PlanImage(Vec2 world_min, Vec2 world_max, float scale, int margin)
    : min_(world_min), scale_(scale), margin_(margin) {
  // 40 world units at scale 10 with a margin of 20 give 400 + 40 = 440 pixels. The clamp changes
  // the canvas but not the scale, so a plan too big for 8192 pixels is cut off at the right and
  // top: ToPixel ties the minimum corner to the left and bottom margins.
  width_ = std::clamp(static_cast<int>(std::ceil((world_max.x - world_min.x) * scale)) + 2 * margin, 16, 8192);
  height_ = std::clamp(static_cast<int>(std::ceil((world_max.y - world_min.y) * scale)) + 2 * margin, 16, 8192);
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0);
}

Vec2 PlanImage::ToPixel(const Vec3& world) const {
  // North (+z) is up in the picture.
  return {static_cast<float>(margin_) + (world.x - min_.x) * scale_,
          static_cast<float>(height_ - margin_) - (world.z - min_.y) * scale_};
}

void PlanImage::Blend(int x, int y, const Vec4& c) {
  // Circles and lines rely on this test, as they pass coordinates beyond the edges without
  // clipping them first.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p =
      &pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4];
  const float a = std::clamp(c.w, 0.0f, 1.0f);
  for (int i = 0; i < 3; ++i) {
    // Weighted mix of old and new: a channel of 100 under white at alpha 0.25 becomes 75 + 63.75 =
    // 138.75, stored as 139.
    const float v = static_cast<float>(p[i]) * (1.0f - a) + std::clamp(c[i], 0.0f, 1.0f) * 255.0f * a;
    p[i] = static_cast<std::uint8_t>(std::lround(v));
  }
  // Even a faint colour makes the pixel opaque, so drawing on an unfilled canvas mixes with black.
  p[3] = 255;
}

void PlanImage::Fill(const Vec4& colour) {
  for (int y = 0; y < height_; ++y) {
    // Alpha is forced to 1 so that nothing drawn before shows through.
    for (int x = 0; x < width_; ++x) Blend(x, y, Vec4(Vec3(colour), 1.0f));
  }
}

void PlanImage::FillRect(const Vec3& centre, const Vec3& size, const Vec4& colour) {
  const Vec2 a = ToPixel(centre - size * 0.5f);
  const Vec2 b = ToPixel(centre + size * 0.5f);
  // ToPixel flips z, which swaps top and bottom of the two corners; min and max put them in order.
  // The loops leave out the far end, so rectangles sharing an edge do not blend it twice: edges at
  // 10.4 and 20.6 paint columns 10 to 20.
  const int x0 = static_cast<int>(std::lround(std::min(a.x, b.x)));
  const int x1 = static_cast<int>(std::lround(std::max(a.x, b.x)));
  const int y0 = static_cast<int>(std::lround(std::min(a.y, b.y)));
  const int y1 = static_cast<int>(std::lround(std::max(a.y, b.y)));
  for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, width_); ++x) Blend(x, y, colour);
  }
}

void PlanImage::FillPixelPolygon(const std::vector<Vec2>& pts, const Vec4& colour) {
  if (pts.size() < 3) return;
  float top = pts[0].y;
  float bottom = pts[0].y;
  for (const Vec2& p : pts) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  // Scan lines through pixel centres; a convex polygon crosses each at most twice.
  for (int y = std::max(0, static_cast<int>(std::floor(top)));
       y <= std::min(height_ - 1, static_cast<int>(std::ceil(bottom))); ++y) {
    const float sy = static_cast<float>(y) + 0.5f;
    float left = 1e9f;
    float right = -1e9f;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      const Vec2 a = pts[i];
      const Vec2 b = pts[(i + 1) % pts.size()];
      // An edge includes its upper end and excludes its lower one, so a corner exactly on the scan
      // line is not counted twice where the outline passes through it. A horizontal edge never
      // matches, which keeps the division below from dividing by zero.
      if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) {
        const float x = a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x);
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    // A row without a crossing keeps left above right and paints nothing.
    for (int x = std::max(0, static_cast<int>(std::lround(left)));
         x < std::min(width_, static_cast<int>(std::lround(right))); ++x) {
      Blend(x, y, colour);
    }
  }
}

void PlanImage::FillPolygon(const std::vector<Vec3>& points, const Vec4& colour) {
  std::vector<Vec2> px;
  px.reserve(points.size());
  for (const Vec3& p : points) px.push_back(ToPixel(p));
  FillPixelPolygon(px, colour);
}

void PlanImage::DrawPolygon(const std::vector<Vec3>& points, const Vec4& colour) {
  for (std::size_t i = 0; i < points.size(); ++i)
    DrawLine(ToPixel(points[i]), ToPixel(points[(i + 1) % points.size()]), colour);
}

void PlanImage::FillCircle(const Vec3& centre, float r, const Vec4& colour) {
  const Vec2 c = ToPixel(centre);
  for (int y = static_cast<int>(std::floor(c.y - r)); y <= static_cast<int>(std::ceil(c.y + r)); ++y) {
    for (int x = static_cast<int>(std::floor(c.x - r)); x <= static_cast<int>(std::ceil(c.x + r)); ++x) {
      const float dx = static_cast<float>(x) + 0.5f - c.x;
      const float dy = static_cast<float>(y) + 0.5f - c.y;
      if (dx * dx + dy * dy <= r * r) Blend(x, y, colour);
    }
  }
}

void PlanImage::DrawLine(Vec2 a, Vec2 b, const Vec4& colour) {
  // One step per pixel on the longer axis leaves no gaps: from (0, 0) to (3.2, 1) takes 4 steps.
  // At least one step avoids 0 / 0 when both ends coincide.
  const int steps = std::max(1, static_cast<int>(std::ceil(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y)))));
  for (int i = 0; i <= steps; ++i) {
    const Vec2 p = a + (b - a) * (static_cast<float>(i) / static_cast<float>(steps));
    Blend(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)), colour);
  }
}

void PlanImage::DrawText(Vec2 pixel, std::string_view text, int size, const Vec4& colour) {
  // stb_easy_font turns text into quads of 4 vertices (x, y, z, colour) of 16 bytes. It
  // silently stops at the buffer's end, and glyphs such as "8" need more than its rule of
  // thumb of 270 bytes a character: the buffer grows until the last quad is not cut off
  // (a cut "8" reads as "3", a "0" as "C").
  constexpr std::size_t kQuadBytes = 64;
  std::string copy(text);
  std::vector<char> buffer(copy.size() * 270 + 2 * kQuadBytes);
  int quads = 0;
  for (;;) {
    quads = stb_easy_font_print(0, 0, copy.data(), nullptr, buffer.data(), static_cast<int>(buffer.size()));
    // Room for one more quad proves that nothing was cut. One character starts with 398 bytes,
    // enough for 6 quads; if all 6 are used, 7 * 64 = 448 does not fit and the text is laid out
    // again in 796.
    if ((static_cast<std::size_t>(quads) + 1) * kQuadBytes < buffer.size()) break;
    buffer.resize(buffer.size() * 2);
  }
  const float s = static_cast<float>(std::max(size, 1));
  for (int q = 0; q < quads; ++q) {
    std::vector<Vec2> corners;
    for (int v = 0; v < 4; ++v) {
      float xy[2];
      std::memcpy(xy, &buffer[(static_cast<std::size_t>(q) * 4 + static_cast<std::size_t>(v)) * 16], sizeof xy);
      corners.push_back(pixel + Vec2(xy[0], xy[1]) * s);
    }
    FillPixelPolygon(corners, colour);
  }
}

bool PlanImage::WritePng(const std::string& path, std::string* error) const {
  std::string why;
  if (PngFile::Write(path, width_, height_, pixels_.data(), why)) return true;
  if (error != nullptr) *error = why;
  return false;
}

}  // namespace gb::app
