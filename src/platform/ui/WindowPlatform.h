#pragma once
// WindowPlatform: the window client's platform on a Client: an SDL2 window with OpenGL
// 3.3, the GL renderer with the Dear ImGui UI drawn over it, SDL input, and SDL2_mixer
// audio (headless audio when no device opens, so a missing sound card costs only sound).
// Open() installs them on the client like InstallBackends; destroying the WindowPlatform
// puts headless backends back first (the GL objects go while their context lives), so it
// must be destroyed before its Client.
#include <memory>
#include <string>

#include "platform/render/gl/GlWindow.h"

namespace gb {

class Client;
class GlRenderer;
class ImGuiUi;
class SdlInput;
class IAudio;

class WindowPlatform {
 public:
  static std::unique_ptr<WindowPlatform> Open(Client& client, const WindowOptions& options, std::string* error);
  ~WindowPlatform();
  WindowPlatform(const WindowPlatform&) = delete;
  WindowPlatform& operator=(const WindowPlatform&) = delete;

  GlWindow& window() { return *window_; }
  GlRenderer& renderer() { return *renderer_; }
  SdlInput& input() { return *input_; }
  ImGuiUi& ui() { return *ui_; }
  bool HasSound() const { return hasSound_; }

  // Hands the pending SDL events to the input and handles the window's own: closing,
  // resizing (the client's Screen follows), F11 fullscreen and F3 frame-time overlay.
  // False once the window was asked to close.
  bool PumpEvents();
  void Swap() { window_->Swap(); }

 private:
  explicit WindowPlatform(Client& client);
  void SyncScreen();

  Client& client_;
  std::unique_ptr<GlWindow> window_;
  std::unique_ptr<ImGuiUi> ui_;
  GlRenderer* renderer_ = nullptr;
  SdlInput* input_ = nullptr;
  bool hasSound_ = false;
};

}  // namespace gb
