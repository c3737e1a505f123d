#include "app/loop/WindowLoop.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <deque>

#include "common/Log.h"
#include "platform/engine/Client.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/WindowPlatform.h"
#include "platform/ui/imgui/ImGuiUi.h"

namespace gb {

int RunWindowLoop(Client& client, WindowPlatform& platform, const WindowLoopOptions& options) {
  using Clock = std::chrono::steady_clock;
  std::deque<double> recent;  // frame times of the last second, in ms
  double recent_sum = 0.0;
  platform.ui().overlayText = [&] {
    const double mean = recent.empty() ? 0.0 : recent_sum / static_cast<double>(recent.size());
    const RenderStats& s = platform.renderer().Stats();
    return fmt::format("{:.2f} ms  {:.0f} fps  {} draw calls  {} objects", mean, mean > 0 ? 1000.0 / mean : 0.0,
                       s.drawCalls, s.instances);
  };
  auto last = Clock::now();
  int exit_code = 0;
  for (int frame = 1; options.frames <= 0 || frame <= options.frames; ++frame) {
    if (!platform.PumpEvents()) break;
    const auto now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - last).count();
    last = now;
    recent.push_back(ms);
    recent_sum += ms;
    while (recent_sum > 1000.0 && recent.size() > 1) {
      recent_sum -= recent.front();
      recent.pop_front();
    }
    const float dt = std::min(static_cast<float>(ms / 1000.0), options.maxDeltaTime);
    if (options.beforeFrame) options.beforeFrame(dt);
    client.Tick(dt);
    if (!options.screenshot.empty() && frame == options.frames) {
      if (SavePng(options.screenshot, platform.window().ReadPixels())) {
        log::Info("Saved {}", options.screenshot);
      } else {
        exit_code = 1;
      }
    }
    platform.Swap();
  }
  platform.ui().overlayText = nullptr;
  return exit_code;
}

}  // namespace gb
