/*
 * Turns a graphics setting into renderer options, and picks a setting for Auto by collecting frame
 * times over a fixed window and comparing their median with two limits.
 */
#include "app/loop/GraphicsProfile.h"

#include <algorithm>

namespace gb {

GlRenderer::Graphics GraphicsProfile::For(GameSettings::Graphics graphics) {
  // Starts from the renderer's own defaults, which High and Auto return untouched; the other cases
  // list only what differs.
  GlRenderer::Graphics g;
  switch (graphics) {
    case GameSettings::Graphics::Low:
      g.shadows = false;
      g.postProcessing = false;
      g.renderScale = 0.4f;
      break;
    case GameSettings::Graphics::Medium:
      g.shadowSize = 1024;
      g.renderScale = 0.75f;
      break;
    case GameSettings::Graphics::High:
    case GameSettings::Graphics::Auto: break;
  }
  return g;
}

std::optional<GameSettings::Graphics> AutoPicker::Feed(double frame_ms) {
  if (pick_) return pick_;
  elapsed_ += frame_ms / 1000.0;
  // Frames up to and including the one-second mark add to the clock but aren't kept.
  if (elapsed_ <= kSettleSeconds) return std::nullopt;
  frames_.push_back(frame_ms);
  if (elapsed_ < kSettleSeconds + kMeasureSeconds) return std::nullopt;
  // nth_element puts just the middle value in its place, cheaper than a full sort. With an even
  // count it is the upper middle: 15, 17, 25 and 40 give index 2, so 25 ms and Medium. The list
  // can't be empty, as a frame was pushed just above.
  auto mid = frames_.begin() + static_cast<std::ptrdiff_t>(frames_.size() / 2);
  std::nth_element(frames_.begin(), mid, frames_.end());
  pick_ = PickFor(*mid);
  frames_.clear();
  frames_.shrink_to_fit();
  return pick_;
}

GameSettings::Graphics AutoPicker::PickFor(double median_ms) {
  if (median_ms < kHighBelowMs) return GameSettings::Graphics::High;
  if (median_ms < kMediumBelowMs) return GameSettings::Graphics::Medium;
  return GameSettings::Graphics::Low;
}

}  // namespace gb
