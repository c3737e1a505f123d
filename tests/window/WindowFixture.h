#pragma once
// Opens a small hidden window with the whole window platform on a client, under SDL's
// offscreen driver when there is no display. Tests skip, saying why, where no OpenGL
// context can be had.
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/ui/WindowPlatform.h"

namespace gb::test {

inline void UseOffscreenVideoWithoutDisplay() {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
}

// Null and `why` set when there is no GL context.
inline std::unique_ptr<WindowPlatform> OpenTestWindow(Client& client, int width, int height, std::string* why) {
  UseOffscreenVideoWithoutDisplay();
  WindowOptions options;
  options.width = width;
  options.height = height;
  options.hidden = true;
  options.vsync = false;
  return WindowPlatform::Open(client, options, why);
}

}  // namespace gb::test
