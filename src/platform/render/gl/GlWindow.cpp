/*
 * Opens an SDL window with an OpenGL 3.3 core context, reports its sizes, switches fullscreen,
 * swaps buffers and reads the picture back. Open is the way in: it checks for a display, starts
 * SDL, creates the window and then the context, and hands both to a GlWindow whose destructor
 * takes them down in reverse. The GL calls here work on the current context, so ReadPixels and the
 * version strings need this window's context to be current.
 */
#include "platform/render/gl/GlWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/Log.h"
#include "platform/render/PngFile.h"

namespace gb {
namespace {

SDL_Window* W(void* p) { return static_cast<SDL_Window*>(p); }

// A variable set to an empty string counts as not set.
bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// A display server to talk to, or a driver the user picked (a console driver, say).
bool DisplayNamed() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("SDL_VIDEODRIVER"); }

// SDL's drivers that draw into memory only.
bool ShowsWindows(const char* driver) {
  // SDL gives null when no video driver is running.
  if (driver == nullptr) return false;
  const std::string name = driver;
  return name != "offscreen" && name != "dummy" && name != "evdev";
}

}  // namespace

// Returns null on failure, with the reason in error if the caller passed one. Until the GlWindow
// exists, each failing step must itself undo the steps before it; after that, the destructor does
// so.
std::unique_ptr<GlWindow> GlWindow::Open(const WindowOptions& options, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return nullptr;
  };
  const char* no_display =
      "there is no display to show it on (DISPLAY and WAYLAND_DISPLAY are not set, or SDL_VIDEODRIVER names a "
      "driver without one); run it in a desktop session or under xvfb-run -a, or save a picture with "
      "--screenshot FILE";
  // Asked before SDL starts, which would probe every driver (and some print as they fail).
  if (options.mustBeSeen && !DisplayNamed()) return fail(no_display);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    return fail(std::string("SDL video could not start: ") + SDL_GetError());
  }
  // The first check only sees that a variable is set. SDL_VIDEODRIVER=dummy passes it, for
  // instance, and is caught here once SDL has named its driver.
  if (options.mustBeSeen && !ShowsWindows(SDL_GetCurrentVideoDriver())) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return fail(no_display);
  }
  // These must be set before SDL_CreateWindow, because the window's pixel format is chosen from
  // them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, flags);
  if (window == nullptr) {
    // The message is copied before the cleanup, whose own SDL calls could replace it.
    std::string why = std::string("no window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return fail(why);
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    std::string why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return fail(why);
  }
  std::unique_ptr<GlWindow> w(new GlWindow());
  w->window_ = window;
  w->context_ = context;
  w->fullscreen_ = options.fullscreen;
  // epoxy reports major * 10 + minor, so 3.3 is 33, and it needs the current context that
  // SDL_GL_CreateContext left. Returning here destroys w, which frees context and window.
  if (epoxy_gl_version() < 33) {
    return fail("OpenGL " + std::to_string(epoxy_gl_version()) + " is older than 3.3");
  }
  // True only if vsync was asked for and the driver took it; a refusal does not stop the window
  // from opening.
  w->vsync_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
  // Set outright, as a driver's default interval may be on.
  if (!options.vsync) SDL_GL_SetSwapInterval(0);
  log::Info("Window {}x{}: {} on {}", options.width, options.height, w->GlVersion(), w->GlRendererName());
  return w;
}

// The context goes before its window, and SDL's subsystems last. SDL counts subsystem starts, so
// this quit balances the one start in Open.
GlWindow::~GlWindow() {
  if (context_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_ != nullptr) SDL_DestroyWindow(W(window_));
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::uint32_t GlWindow::WindowId() const { return SDL_GetWindowID(W(window_)); }

// Width and Height are in window units, which on a high-DPI display can be fewer than the pixels.
int GlWindow::Width() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(W(window_), &w, &h);
  return w;
}
int GlWindow::Height() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(W(window_), &w, &h);
  return h;
}
// The size in pixels, for viewports and read-back: a window 1280 wide at double scale gives 2560.
int GlWindow::DrawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(W(window_), &w, &h);
  return w;
}
int GlWindow::DrawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(W(window_), &w, &h);
  return h;
}

// The flag changes only when SDL succeeds, so it keeps matching the window after a failure.
void GlWindow::SetFullscreen(bool on) {
  if (SDL_SetWindowFullscreen(W(window_), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
    fullscreen_ = on;
  } else {
    log::Warning("Fullscreen could not be switched: {}", SDL_GetError());
  }
}

void GlWindow::Swap() { SDL_GL_SwapWindow(W(window_)); }

// Call it after drawing and before Swap, since the back buffer's content is undefined after a
// swap. It leaves framebuffer 0 bound for reading and the pack alignment at 1.
Image8 GlWindow::ReadPixels() const {
  Image8 image;
  image.width = DrawableWidth();
  image.height = DrawableHeight();
  // Widened before multiplying, so the product is not worked out in int.
  image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  // Rows must be packed tightly to fit the buffer: an alignment of 8 would pad a 3-pixel row from
  // 12 bytes to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  // GL's rows run from the bottom.
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  std::vector<std::uint8_t> swap(row);
  // Swaps rows from both ends inwards; with height 5, rows 0 and 4 then 1 and 3 trade places, and
  // row 2 stays.
  for (int y = 0; y < image.height / 2; ++y) {
    std::uint8_t* a = image.rgba.data() + y * row;
    std::uint8_t* b = image.rgba.data() + (image.height - 1 - y) * row;
    std::memcpy(swap.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, swap.data(), row);
  }
  return image;
}

std::string GlWindow::GlVersion() const {
  const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // glGetString returns null on an error, and a std::string must not be built from null.
  return v != nullptr ? v : "?";
}

std::string GlWindow::GlRendererName() const {
  const auto* v = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return v != nullptr ? v : "?";
}

// A failure is logged here as well as returned, so callers need not report it again.
bool SavePng(const std::string& path, const Image8& image) {
  std::string error;
  if (PngFile::Write(path, image.width, image.height, image.rgba.data(), error)) return true;
  log::Error("The picture is not saved: {}", error);
  return false;
}

}  // namespace gb
