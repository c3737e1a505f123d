// The main menu and its settings panel drawn in a window, worked with SDL's keyboard
// events as a person's keyboard delivers them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "SdlEvents.h"
#include "WindowFixture.h"
#include "app/client/GameClient.h"
#include "lobby/MainUI.h"
#include "lobby/SettingsApplier.h"
#include "lobby/SettingsPanel.h"
#include "platform/input/sdl/SdlInput.h"
#include "platform/prefs/FilePreferences.h"
#include "platform/render/gl/GlWindow.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextInput.h"
#include "server/EmbeddedServer.h"

namespace gb {
namespace {

TEST(MenuWindowTest, EscOpensTheSettingsOverTheMenuAndTheyAreDrawn) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gb_menu_" + std::to_string(getpid()));
  GameClientOptions options;
  options.name = "menu";
  options.prefsFolder = dir;
  options.headless = false;
  GameClient c(options);
  std::string why;
  auto platform = test::OpenTestWindow(c.client(), 640, 360, &why);
  if (!platform) GTEST_SKIP() << "no OpenGL context can be had here: " << why;
  ASSERT_TRUE(c.Start());
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      platform->PumpEvents();
      c.Step(1.0f / 30.0f);
      platform->Swap();
    }
  };
  frames(3);
  const Image8 menu = platform->window().ReadPixels();
  const auto tap = [&](SDL_Scancode key) {
    platform->input().HandleEvent(test::KeyEvent(key, true));
    frames(1);
    platform->input().HandleEvent(test::KeyEvent(key, false));
    frames(1);
  };
  tap(SDL_SCANCODE_ESCAPE);
  SettingsPanel* panel = SettingsPanel::Find(c.client());
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->IsOpen());
  tap(SDL_SCANCODE_DOWN);
  EXPECT_NE(SettingsApplier::Attach(c.client()).Highlighted(), nullptr) << "the arrow keys move the highlight";
  const Image8 open = platform->window().ReadPixels();
  std::filesystem::create_directories("test_artifacts");
  SavePng("test_artifacts/menu_settings.png", open);
  // The panel covers the middle of the menu: most of the middle's pixels change.
  ASSERT_EQ(menu.rgba.size(), open.rgba.size());
  int changed = 0, total = 0;
  for (int y = open.height / 3; y < 2 * open.height / 3; ++y) {
    for (int x = open.width / 3; x < 2 * open.width / 3; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * open.width + x) * 4;
      changed += std::abs(menu.rgba[i] - open.rgba[i]) + std::abs(menu.rgba[i + 1] - open.rgba[i + 1]) > 12 ? 1 : 0;
      ++total;
    }
  }
  EXPECT_GT(changed, total / 4);
  platform.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// The nickname field under a real keyboard's events: the menu opens with the keyboard on
// it, one frame's presses, repeats and text count in order, and Ctrl+C / Ctrl+V use the
// system clipboard.
TEST(MenuWindowTest, TheNicknameFieldTakesAFramesKeysInOrderAndUsesTheSystemClipboard) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gb_field_" + std::to_string(getpid()));
  GameClientOptions options;
  options.name = "field";
  options.prefsFolder = dir;
  options.headless = false;
  GameClient c(options);
  std::string why;
  auto platform = test::OpenTestWindow(c.client(), 800, 450, &why);
  if (!platform) GTEST_SKIP() << "no OpenGL context can be had here: " << why;
  ASSERT_TRUE(c.Start());
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      platform->PumpEvents();
      c.Step(1.0f / 30.0f);
      platform->Swap();
    }
  };
  frames(3);
  MainUI& menu = *c.Menu();
  ASSERT_TRUE(menu.loginNickname->Focused()) << "the menu opens with the keyboard on the nickname";
  EXPECT_EQ(menu.loginNickname->SelectedText(), menu.loginNickname->Text());
  SdlInput& keys = platform->input();
  // All in one frame, as a fast typist's or a held key's events come.
  keys.HandleEvent(test::TextEvent("Bob"));
  keys.HandleEvent(test::EditKeyEvent(SDLK_HOME));
  keys.HandleEvent(test::TextEvent("Ann "));
  keys.HandleEvent(test::EditKeyEvent(SDLK_END));
  for (int repeat = 0; repeat < 3; ++repeat) keys.HandleEvent(test::EditKeyEvent(SDLK_BACKSPACE, KMOD_NONE, repeat));
  keys.HandleEvent(test::TextEvent("Lee"));
  frames(1);
  EXPECT_EQ(menu.loginNickname->Text(), "Ann Lee");
  keys.HandleEvent(test::EditKeyEvent(SDLK_LEFT, KMOD_LSHIFT));
  keys.HandleEvent(test::EditKeyEvent(SDLK_LEFT, KMOD_LSHIFT, 1));
  keys.HandleEvent(test::EditKeyEvent(SDLK_LEFT, KMOD_LSHIFT, 1));
  keys.HandleEvent(test::EditKeyEvent(SDLK_c, KMOD_LCTRL));
  frames(1);
  EXPECT_EQ(menu.loginNickname->SelectedText(), "Lee");
  char* copied = SDL_GetClipboardText();
  EXPECT_STREQ(copied, "Lee") << "copied to the system's clipboard";
  SDL_free(copied);
  SDL_SetClipboardText("Kim");
  keys.HandleEvent(test::EditKeyEvent(SDLK_HOME));
  keys.HandleEvent(test::EditKeyEvent(SDLK_DELETE));
  keys.HandleEvent(test::EditKeyEvent(SDLK_v, KMOD_LCTRL));
  frames(1);
  EXPECT_EQ(menu.loginNickname->Text(), "Kimnn Lee");
  keys.HandleEvent(test::EditKeyEvent(SDLK_a, KMOD_LCTRL));
  frames(2);
  EXPECT_EQ(menu.loginNickname->SelectedText(), "Kimnn Lee");
  std::filesystem::create_directories("test_artifacts");
  SavePng("test_artifacts/menu_text_field.png", platform->window().ReadPixels());
  platform.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// A returning player's menu as drawn: "Playing as Ann" and the Change name button where
// the prompt and the field were, the login button below, no gap.
TEST(MenuWindowTest, AReturningPlayerSeesWhomTheyPlayAs) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gb_again_" + std::to_string(getpid()));
  {
    FilePreferences prefs(dir);
    prefs.SetInt("ID", 5);
    prefs.SetString("Nickname", "Ann");
    ASSERT_TRUE(prefs.Save());
  }
  GameClientOptions options;
  options.name = "again";
  options.prefsFolder = dir;
  options.headless = false;
  GameClient c(options);
  std::string why;
  auto platform = test::OpenTestWindow(c.client(), 800, 450, &why);
  if (!platform) GTEST_SKIP() << "no OpenGL context can be had here: " << why;
  ASSERT_TRUE(c.Start());
  for (int i = 0; i < 3; ++i) {
    platform->PumpEvents();
    c.Step(1.0f / 30.0f);
    platform->Swap();
  }
  MainUI& menu = *c.Menu();
  EXPECT_FALSE(menu.NicknameShown());
  EXPECT_TRUE(menu.playingAsText->gameObject().ActiveInHierarchy());
  EXPECT_TRUE(menu.changeNameButton->gameObject().ActiveInHierarchy());
  std::filesystem::create_directories("test_artifacts");
  SavePng("test_artifacts/menu_returning_player.png", platform->window().ReadPixels());
  platform.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// Another game on this computer (a first window's server, found before this one's own
// started) is offered at the bottom of the menu; a click on "Join it" logs in there, and
// the client plays in that game's rooms, not in its own server's.
TEST(MenuWindowTest, AGameOnThisComputerIsOfferedAndAClickJoinsIt) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gb_meet_" + std::to_string(getpid()));
  server::EmbeddedOptions first;
  first.listen = server::EmbeddedListen{"127.0.0.1", 0, (dir / "first.key").string()};
  server::EmbeddedServer firstWindow(first);
  ASSERT_TRUE(firstWindow.ListeningPort().has_value()) << firstWindow.ListenError();
  const std::uint16_t port = *firstWindow.ListeningPort();
  server::EmbeddedServer own;
  GameClientOptions options;
  options.name = "second";
  options.prefsFolder = dir / "prefs";
  options.headless = false;
  GameClient c(options);
  constexpr int kWidth = 1280, kHeight = 720;
  std::string why;
  auto platform = test::OpenTestWindow(c.client(), kWidth, kHeight, &why);
  if (!platform) GTEST_SKIP() << "no OpenGL context can be had here: " << why;
  c.UseLoopback(own.Network());
  ASSERT_TRUE(c.Start());
  // Real time: the first window's door is ENet.
  const auto frames_until = [&](const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
      platform->PumpEvents();
      own.Step(1.0 / 30.0);
      firstWindow.Step(1.0 / 30.0);
      c.Step(1.0f / 30.0f);
      own.Pump();
      firstWindow.Pump();
      platform->Swap();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (!done() && std::chrono::steady_clock::now() < end);
    return done();
  };
  frames_until([] { return false; }, 0.1);
  MainUI& menu = *c.Menu();
  EXPECT_FALSE(menu.localGamePanel->ActiveInHierarchy()) << "nothing is offered until a game is found";
  const std::string address = "127.0.0.1:" + std::to_string(port);
  menu.OfferLocalGame(address);
  menu.joinLocalAction.Add([&] { c.UseServer("127.0.0.1", port); });
  frames_until([] { return false; }, 0.1);
  ASSERT_TRUE(menu.joinLocalButton->gameObject().ActiveInHierarchy());
  EXPECT_EQ(menu.localGameText->PlainText(), "A game is running on this computer (" + address + ")");
  std::filesystem::create_directories("test_artifacts");
  SavePng("test_artifacts/menu_local_game.png", platform->window().ReadPixels());

  const Vec2 at = menu.joinLocalButton->gameObject().GetComponent<RectTransform>()->ScreenRect().Center();
  const int mx = static_cast<int>(at.x);
  const int my = kHeight - static_cast<int>(at.y);
  platform->input().HandleEvent(test::MouseEvent(SDL_MOUSEMOTION, mx, my));
  platform->input().HandleEvent(test::MouseEvent(SDL_MOUSEBUTTONDOWN, mx, my));
  frames_until([] { return false; }, 0.05);
  platform->input().HandleEvent(test::MouseEvent(SDL_MOUSEBUTTONUP, mx, my));
  EXPECT_TRUE(frames_until([&] { return firstWindow.Core().RoomCount() == 1; }, 10.0))
      << "logged in on the first window's server and seated in a room there";
  EXPECT_EQ(own.Core().PeerCount(), 0u) << "its own server saw nobody";
  platform.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace gb
