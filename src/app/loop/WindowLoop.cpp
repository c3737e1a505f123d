#include "app/loop/WindowLoop.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "common/Log.h"
#include "platform/engine/Client.h"
#include "platform/engine/QuitRequest.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/WindowPlatform.h"
#include "platform/ui/imgui/ImGuiUi.h"

namespace gb {

int RunWindowLoop(Client& client, WindowPlatform& platform, const WindowLoopOptions& options) {
  using Clock = std::chrono::steady_clock;
  // Frame times of the last second, in ms, in a fixed ring so that the loop allocates
  // nothing per frame (a second of frames at up to 1000 fps).
  std::array<double, 1024> recent{};
  std::size_t recent_first = 0;
  std::size_t recent_count = 0;
  double recent_sum = 0.0;
  platform.ui().overlayText = [&] {
    const double mean = recent_count == 0 ? 0.0 : recent_sum / static_cast<double>(recent_count);
    const RenderStats& s = platform.renderer().Stats();
    return fmt::format("{:.2f} ms  {:.0f} fps  {} draw calls  {} objects", mean, mean > 0 ? 1000.0 / mean : 0.0,
                       s.drawCalls, s.instances);
  };
  auto last = Clock::now();
  int exit_code = 0;
  bool saved = false;
  int frame = 1;
  for (; options.frames <= 0 || frame <= options.frames; ++frame) {
    if (!platform.PumpEvents()) break;
    const auto now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - last).count();
    last = now;
    const auto drop_oldest = [&] {
      recent_sum -= recent[recent_first];
      recent_first = (recent_first + 1) % recent.size();
      --recent_count;
    };
    if (recent_count == recent.size()) drop_oldest();
    recent[(recent_first + recent_count) % recent.size()] = ms;
    ++recent_count;
    recent_sum += ms;
    while (recent_sum > 1000.0 && recent_count > 1) drop_oldest();
    const float dt = options.fixedDeltaTime > 0.0f ? options.fixedDeltaTime
                                                   : std::min(static_cast<float>(ms / 1000.0), options.maxDeltaTime);
    if (options.beforeFrame) options.beforeFrame(dt);
    client.Tick(dt);
    const WindowLoopOptions::Next next =
        options.afterFrame ? options.afterFrame(dt) : WindowLoopOptions::Next::Continue;
    const bool last = frame == options.frames || next != WindowLoopOptions::Next::Continue;
    if (!options.screenshot.empty() && (frame == options.frames || next == WindowLoopOptions::Next::Screenshot)) {
      saved = SavePng(options.screenshot, platform.window().ReadPixels());
      if (saved) {
        log::Info("Saved {}", options.screenshot);
      } else {
        exit_code = 1;
      }
    }
    platform.Swap();
    const QuitRequest* quit = client.Find<QuitRequest>();
    if (last || (quit != nullptr && quit->requested)) break;
  }
  platform.ui().overlayText = nullptr;
  // A window closed before the last frame leaves no picture: that is a failure too, or a
  // script waiting for the file would take the missing one for success.
  if (!options.screenshot.empty() && !saved && exit_code == 0) {
    log::Error("No screenshot saved to {}: the window closed after {} of {} frames", options.screenshot, frame - 1,
               options.frames);
    exit_code = 1;
  }
  return exit_code;
}

}  // namespace gb
