#pragma once
// Frame time and game time of one client. The window client advances it with real frame
// time, `gasbound match` and tests with a fixed step, so a run is reproducible. Nothing
// in the frame reads the wall clock.
#include <cstdint>

namespace gb {

class Time {
 public:
  // Seconds of the current frame.
  float DeltaTime() const { return deltaTime_; }
  // Seconds of game time since the client started, at the start of this frame.
  double GameTime() const { return gameTime_; }
  float TimeSinceStart() const { return static_cast<float>(gameTime_); }
  std::uint64_t FrameCount() const { return frameCount_; }
  // Physics runs at a fixed 50 Hz from an accumulator.
  float FixedDeltaTime() const { return fixedDeltaTime_; }
  void SetFixedDeltaTime(float seconds) { fixedDeltaTime_ = seconds; }

  void BeginFrame(float delta_time) {
    deltaTime_ = delta_time < 0.0f ? 0.0f : delta_time;
    gameTime_ += deltaTime_;
    ++frameCount_;
  }

 private:
  float deltaTime_ = 0.0f;
  double gameTime_ = 0.0;
  std::uint64_t frameCount_ = 0;
  float fixedDeltaTime_ = 0.02f;
};

}  // namespace gb
