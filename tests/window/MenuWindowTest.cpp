// The main menu and its settings panel drawn in a window, worked with SDL's keyboard
// events as a person's keyboard delivers them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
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

// A client of the game in a hidden window, on a profile folder of the test's own that goes
// with it. Open() makes the client and the window and starts it; it returns false when the
// test is skipped (no OpenGL context) or has failed.
class MenuWindowTest : public ::testing::Test {
 protected:
  MenuWindowTest()
      : dir(std::filesystem::temp_directory_path() /
            ("gb_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
             std::to_string(getpid()))) {}

  // The window platform goes before its client, the client before the servers it talks to.
  void TearDown() override {
    platform.reset();
    client.reset();
    ownServer.reset();
    firstWindow.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // `before_start` runs between the window's opening and the client's start (to choose its
  // room service).
  bool Open(const char* name, int width, int height, const std::filesystem::path& prefs,
            const std::function<void(GameClient&)>& before_start = {}) {
    GameClientOptions options;
    options.name = name;
    options.prefsFolder = prefs;
    options.headless = false;
    client = std::make_unique<GameClient>(options);
    std::string why;
    platform = test::OpenTestWindow(client->client(), width, height, &why);
    if (!platform) {
      Skip(why);
      return false;
    }
    if (before_start) before_start(*client);
    EXPECT_TRUE(client->Start());
    return !HasFailure();
  }
  bool Open(const char* name, int width, int height) { return Open(name, width, height, dir); }
  void Skip(const std::string& why) { GTEST_SKIP() << "no OpenGL context can be had here: " << why; }

  // Whole frames of a thirtieth of a second each.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      platform->PumpEvents();
      client->Step(1.0f / 30.0f);
      platform->Swap();
    }
  }

  const std::filesystem::path dir;
  // Another game's server and this client's own (AGameOnThisComputerIsOfferedAndAClickJoinsIt).
  std::unique_ptr<server::EmbeddedServer> firstWindow, ownServer;
  std::unique_ptr<GameClient> client;
  std::unique_ptr<WindowPlatform> platform;
};

TEST_F(MenuWindowTest, EscOpensTheSettingsOverTheMenuAndTheyAreDrawn) {
  if (!Open("menu", 640, 360)) return;
  Frames(3);
  const Image8 menu = platform->window().ReadPixels();
  const auto tap = [&](SDL_Scancode key) {
    platform->input().HandleEvent(test::KeyEvent(key, true));
    Frames(1);
    platform->input().HandleEvent(test::KeyEvent(key, false));
    Frames(1);
  };
  tap(SDL_SCANCODE_ESCAPE);
  SettingsPanel* panel = SettingsPanel::Find(client->client());
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->IsOpen());
  tap(SDL_SCANCODE_DOWN);
  EXPECT_NE(SettingsApplier::Attach(client->client()).Highlighted(), nullptr) << "the arrow keys move the highlight";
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
}

// The nickname field under a real keyboard's events: the menu opens with the keyboard on
// it, one frame's presses, repeats and text count in order, and Ctrl+C / Ctrl+V use the
// system clipboard.
TEST_F(MenuWindowTest, TheNicknameFieldTakesAFramesKeysInOrderAndUsesTheSystemClipboard) {
  if (!Open("field", 800, 450)) return;
  Frames(3);
  MainUI& menu = *client->Menu();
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
  Frames(1);
  EXPECT_EQ(menu.loginNickname->Text(), "Ann Lee");
  keys.HandleEvent(test::EditKeyEvent(SDLK_LEFT, KMOD_LSHIFT));
  keys.HandleEvent(test::EditKeyEvent(SDLK_LEFT, KMOD_LSHIFT, 1));
  keys.HandleEvent(test::EditKeyEvent(SDLK_LEFT, KMOD_LSHIFT, 1));
  keys.HandleEvent(test::EditKeyEvent(SDLK_c, KMOD_LCTRL));
  Frames(1);
  EXPECT_EQ(menu.loginNickname->SelectedText(), "Lee");
  char* copied = SDL_GetClipboardText();
  EXPECT_STREQ(copied, "Lee") << "copied to the system's clipboard";
  SDL_free(copied);
  SDL_SetClipboardText("Kim");
  keys.HandleEvent(test::EditKeyEvent(SDLK_HOME));
  keys.HandleEvent(test::EditKeyEvent(SDLK_DELETE));
  keys.HandleEvent(test::EditKeyEvent(SDLK_v, KMOD_LCTRL));
  Frames(1);
  EXPECT_EQ(menu.loginNickname->Text(), "Kimnn Lee");
  keys.HandleEvent(test::EditKeyEvent(SDLK_a, KMOD_LCTRL));
  Frames(2);
  EXPECT_EQ(menu.loginNickname->SelectedText(), "Kimnn Lee");
  std::filesystem::create_directories("test_artifacts");
  SavePng("test_artifacts/menu_text_field.png", platform->window().ReadPixels());
}

// A returning player's menu as drawn: "Playing as Ann" and the Change name button where
// the prompt and the field were, the login button below, no gap.
TEST_F(MenuWindowTest, AReturningPlayerSeesWhomTheyPlayAs) {
  {
    FilePreferences prefs(dir);
    prefs.SetInt("ID", 5);
    prefs.SetString("Nickname", "Ann");
    ASSERT_TRUE(prefs.Save());
  }
  if (!Open("again", 800, 450)) return;
  Frames(3);
  MainUI& menu = *client->Menu();
  EXPECT_FALSE(menu.NicknameShown());
  EXPECT_TRUE(menu.playingAsText->gameObject().ActiveInHierarchy());
  EXPECT_TRUE(menu.changeNameButton->gameObject().ActiveInHierarchy());
  std::filesystem::create_directories("test_artifacts");
  SavePng("test_artifacts/menu_returning_player.png", platform->window().ReadPixels());
}

// Another game on this computer (a first window's server, found before this one's own
// started) is offered at the bottom of the menu; a click on "Join it" logs in there, and
// the client plays in that game's rooms, not in its own server's.
TEST_F(MenuWindowTest, AGameOnThisComputerIsOfferedAndAClickJoinsIt) {
  server::EmbeddedOptions first;
  first.listen = server::EmbeddedListen{"127.0.0.1", 0, (dir / "first.key").string()};
  firstWindow = std::make_unique<server::EmbeddedServer>(first);
  ASSERT_TRUE(firstWindow->ListeningPort().has_value()) << firstWindow->ListenError();
  const std::uint16_t port = *firstWindow->ListeningPort();
  ownServer = std::make_unique<server::EmbeddedServer>();
  constexpr int kWidth = 1280, kHeight = 720;
  if (!Open("second", kWidth, kHeight, dir / "prefs", [&](GameClient& c) { c.UseLoopback(ownServer->Network()); })) {
    return;
  }
  // Real time: the first window's door is ENet.
  const auto frames_until = [&](const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
      platform->PumpEvents();
      ownServer->Step(1.0 / 30.0);
      firstWindow->Step(1.0 / 30.0);
      client->Step(1.0f / 30.0f);
      ownServer->Pump();
      firstWindow->Pump();
      platform->Swap();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (!done() && std::chrono::steady_clock::now() < end);
    return done();
  };
  frames_until([] { return false; }, 0.1);
  MainUI& menu = *client->Menu();
  EXPECT_FALSE(menu.localGamePanel->ActiveInHierarchy()) << "nothing is offered until a game is found";
  const std::string address = "127.0.0.1:" + std::to_string(port);
  menu.OfferLocalGame(address);
  menu.joinLocalAction.Add([&] { client->UseServer("127.0.0.1", port); });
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
  EXPECT_TRUE(frames_until([&] { return firstWindow->Core().RoomCount() == 1; }, 10.0))
      << "logged in on the first window's server and seated in a room there";
  EXPECT_EQ(ownServer->Core().PeerCount(), 0u) << "its own server saw nobody";
}

}  // namespace
}  // namespace gb
