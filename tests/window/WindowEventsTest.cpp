/*
 * Puts key and quit events on SDL's own queue and lets PumpEvents drain it, checking that they
 * reach the overlay, the game's input, the window's fullscreen state and the return value that
 * ends the loop. One platform serves the whole test, so order matters: each toggle starts from the
 * state the previous one left, and the quit comes last.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>

#include "WindowFixture.h"
#include "platform/input/IInput.h"
#include "platform/ui/imgui/ImGuiUi.h"

namespace gb {
namespace {

// Press and release are queued together, so one pump handles both; the press edge must still show
// after the release.
void PushKey(SDL_Scancode code) {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.keysym.scancode = code;
    SDL_PushEvent(&e);
  }
}

TEST(WindowEventsTest, OverlayKeyGameKeysAndQuit) {
  Client client;
  client.scenes().Register("S", [](Scene&) {});
  client.scenes().LoadSceneNow("S");
  std::string error;
  auto platform = test::OpenTestWindow(client, 320, 200, &error);
  if (!platform) GTEST_SKIP() << "no window can be had here: " << error;
  EXPECT_FALSE(platform->ui().showOverlay);
  PushKey(SDL_SCANCODE_F3);
  PushKey(SDL_SCANCODE_3);
  EXPECT_TRUE(platform->PumpEvents());
  EXPECT_TRUE(platform->ui().showOverlay) << "F3 shows the frame time";
  EXPECT_TRUE(IInput::Of(client).GetKeyDown(Key::Alpha3)) << "the game sees its keys through the same pump";
  PushKey(SDL_SCANCODE_F3);
  platform->PumpEvents();
  EXPECT_FALSE(platform->ui().showOverlay);
  // F11 switches fullscreen there and back.
  PushKey(SDL_SCANCODE_F11);
  platform->PumpEvents();
  // Read now, because the second F11 changes the state before the check.
  const bool switched = platform->window().Fullscreen();
  PushKey(SDL_SCANCODE_F11);
  platform->PumpEvents();
  EXPECT_FALSE(platform->window().Fullscreen()) << "a second F11 leaves fullscreen";
  EXPECT_TRUE(switched) << "F11 enters fullscreen";
  EXPECT_TRUE(platform->PumpEvents()) << "fullscreen switches do not end the loop";
  SDL_Event quit;
  std::memset(&quit, 0, sizeof quit);
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(platform->PumpEvents()) << "closing the window ends the loop";
}

}  // namespace
}  // namespace gb
