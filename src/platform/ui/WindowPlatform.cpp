/*
 * Opens the window, builds the renderer, input, audio and UI on it, and hands all but the UI to
 * the client. What stays here are raw pointers to the client's renderer and input, used while
 * pumping events and syncing sizes. Teardown runs in the reverse direction, because the renderer
 * draws through the UI and both need the window's GL context.
 */
#include "platform/ui/WindowPlatform.h"

#include <SDL.h>

#include "common/Log.h"
#include "platform/audio/HeadlessAudio.h"
#include "platform/audio/sdl/SdlAudio.h"
#include "platform/engine/Client.h"
#include "platform/input/sdl/SdlInput.h"
#include "platform/render/Screen.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/Backends.h"
#include "platform/ui/imgui/ImGuiUi.h"

namespace gb {

WindowPlatform::WindowPlatform(Client& client) : client_(client) {}

std::unique_ptr<WindowPlatform> WindowPlatform::Open(Client& client, const WindowOptions& options, std::string* error) {
  std::unique_ptr<WindowPlatform> p(new WindowPlatform(client));
  p->window_ = GlWindow::Open(options, error);
  // The destructor sees the null window and leaves the client's backends alone.
  if (!p->window_) return nullptr;
  auto renderer = std::make_unique<GlRenderer>(*p->window_);
  auto input = std::make_unique<SdlInput>();
  std::string audio_error;
  std::unique_ptr<IAudio> audio = SdlAudio::Open(&audio_error);
  p->hasSound_ = audio != nullptr;
  if (!audio) {
    log::Warning("Playing without sound: {}", audio_error);
    audio = std::make_unique<HeadlessAudio>();
  }
  // These pointers are taken before the owners are moved into the client below.
  p->renderer_ = renderer.get();
  p->input_ = input.get();
  p->ui_ = std::make_unique<ImGuiUi>(*p->window_, *renderer);
  ImGuiUi* ui = p->ui_.get();
  // The overlay holds a plain pointer to the UI, so the renderer must never draw after ui_ is
  // gone.
  renderer->AddOverlay([ui](Client& c) { return ui->Draw(c); });
  InstallBackends(client, std::move(input), std::move(audio), std::move(renderer));
  p->SyncScreen();
  return p;
}

WindowPlatform::~WindowPlatform() {
  if (!window_) return;
  // The order matters: first the renderer goes, then the UI deletes its textures, and last the
  // window goes.
  InstallHeadlessBackends(client_);
  ui_.reset();
  window_.reset();
}

void WindowPlatform::SyncScreen() {
  Screen& screen = client_.Get<Screen>();
  screen.SetSize(window_->Width(), window_->Height());
  // Drawable pixels per window unit, such as 2560 / 1280 = 2; the lower bound of 1 avoids dividing
  // by zero.
  screen.SetDpiScale(static_cast<float>(window_->DrawableWidth()) / static_cast<float>(std::max(window_->Width(), 1)));
  input_->SetScreenSize(window_->Width(), window_->Height());
}

bool WindowPlatform::PumpEvents() {
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) {
    if (e.type == SDL_QUIT) open = false;
    if (e.type == SDL_WINDOWEVENT && e.window.windowID == window_->WindowId()) {
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SyncScreen();
    }
    // Key repeats are skipped, so holding a key toggles once.
    if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
      if (e.key.keysym.scancode == SDL_SCANCODE_F11) window_->ToggleFullscreen();
      if (e.key.keysym.scancode == SDL_SCANCODE_F3) ui_->showOverlay = !ui_->showOverlay;
    }
    input_->HandleEvent(e);
  }
  return open;
}

}  // namespace gb
