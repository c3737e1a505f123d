#pragma once
// GraphicsProfile: what each graphics setting asks of the window renderer, and Auto's
// pick. High: shadows (2048 map), post-processing, full resolution. Medium: a 1024 map,
// post-processing, the 3D scene at 75 % of the window's resolution. Low: no shadows, no
// post-processing, the scene at 40 % of the resolution (a sixth of the pixels): what the
// window costs at its own resolution (the UI, the copy to the screen) stays.
//
// AutoPicker: Auto starts at High and, once the game room has run for a second (loading
// and first uploads settle), takes three seconds of frame times and picks by their
// median: High when it stays under 20 ms (50 frames a second), Medium under 36 ms, else
// Low.
#include <optional>
#include <vector>

#include "lobby/GameSettings.h"
#include "platform/render/gl/GlRenderer.h"

namespace gb {

struct GraphicsProfile {
  // Auto counts as High (what it measures with).
  static GlRenderer::Graphics For(GameSettings::Graphics graphics);
};

class AutoPicker {
 public:
  static constexpr float kSettleSeconds = 1.0f;
  static constexpr float kMeasureSeconds = 3.0f;
  static constexpr double kHighBelowMs = 20.0;
  static constexpr double kMediumBelowMs = 36.0;

  // One frame's real duration; the pick once the measuring is over (then every call
  // returns it again).
  std::optional<GameSettings::Graphics> Feed(double frame_ms);
  // The pick for a median frame time measured at High.
  static GameSettings::Graphics PickFor(double median_ms);
  void Reset() { *this = AutoPicker(); }

 private:
  double elapsed_ = 0.0;
  std::vector<double> frames_;
  std::optional<GameSettings::Graphics> pick_;
};

}  // namespace gb
