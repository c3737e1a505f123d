#pragma once
// GlWindow: an SDL2 window with an OpenGL 3.3 core context (loaded through libepoxy, so it
// works under X, Xvfb and SDL's offscreen EGL driver). It owns SDL's video subsystem while
// it lives. Open() returns null, with the reason, where no GL context can be had.
// Nothing of SDL or GL shows in this header; the handles are opaque for the backends that
// need them (the UI drawer, the input backend).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gb {

struct WindowOptions {
  std::string title = "Gasbound";
  int width = 1280;
  int height = 720;
  bool vsync = true;
  bool resizable = true;
  bool fullscreen = false;
  // Not shown on the desktop (screenshots, tests, benchmarks).
  bool hidden = false;
  // For a window a person is to look at: without a display SDL falls back to its
  // offscreen driver and the program would run unseen; this fails the open instead.
  bool mustBeSeen = false;
};

struct Image8 {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows from the top
};

class GlWindow {
 public:
  static std::unique_ptr<GlWindow> Open(const WindowOptions& options, std::string* error);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  void* SdlWindow() const { return window_; }
  void* GlContext() const { return context_; }
  std::uint32_t WindowId() const;

  // In logical pixels (what the pointer reports) and in drawable pixels (HiDPI).
  int Width() const;
  int Height() const;
  int DrawableWidth() const;
  int DrawableHeight() const;

  bool Fullscreen() const { return fullscreen_; }
  void SetFullscreen(bool on);
  void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
  bool VsyncOn() const { return vsync_; }

  void Swap();
  // The colour of the frame drawn so far (the back buffer), before Swap.
  Image8 ReadPixels() const;
  std::string GlVersion() const;
  std::string GlRendererName() const;

 private:
  GlWindow() = default;

  void* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
  bool vsync_ = false;
};

// Writes an image as PNG; false (and a warning) when the file cannot be written.
bool SavePng(const std::string& path, const Image8& image);

}  // namespace gb
