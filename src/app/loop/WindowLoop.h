#pragma once
// The window build of the frame loop: events, one client frame with the real frame time
// (drawn by the renderer at the frame's end), the buffer swap (vsync paces it). With
// `frames` above 0 it stops after that many frames; with a screenshot path it saves the
// last frame as PNG first. The F3 overlay shows the mean frame time of the last second.
// afterFrame may end the loop earlier, with or without a screenshot of that frame; a
// client's QuitRequest ends it too.
#include <functional>
#include <string>

namespace gb {

class Client;
class WindowPlatform;

struct WindowLoopOptions {
  int frames = 0;
  std::string screenshot;
  // Longer frames (a stall, a debugger) count as this much game time.
  float maxDeltaTime = 0.1f;
  // Runs before each frame's Tick with the frame time (tools: a free camera).
  std::function<void(float)> beforeFrame;
  // Above 0: every frame advances the game by this much, however long it took (a
  // screenshot at a given game time comes as fast as the machine draws).
  float fixedDeltaTime = 0.0f;
  // Runs after each frame's Tick with the frame time; Screenshot saves this frame to
  // `screenshot` and ends the loop, Stop ends it.
  enum class Next { Continue, Screenshot, Stop };
  std::function<Next(float)> afterFrame;
};

// Returns the process exit code: 0, or 1 when the screenshot could not be saved or the
// window closed before its frame.
int RunWindowLoop(Client& client, WindowPlatform& platform, const WindowLoopOptions& options);

}  // namespace gb
