/*
 * Runs the window loop for a few frames in a hidden window and checks its exit code together with
 * the screenshot file: 0 when the picture was written, 1 when it was not.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <filesystem>

#include "WindowFixture.h"
#include "app/loop/WindowLoop.h"

namespace gb {
namespace {

class WindowLoopTest : public test::DrawnWindowTest {
 protected:
  // When this skips, GoogleTest does not run the test body, so `*platform` is not reached while
  // null.
  void SetUp() override { OpenOrSkip("Loop", 160, 120); }

  // Removes a picture left by an earlier run, which would otherwise pass for a new one; a missing
  // file is no error here.
  static std::string FreshPath(const char* name) {
    std::filesystem::create_directories("test_artifacts");
    const std::string path = std::filesystem::absolute(std::string("test_artifacts/") + name).string();
    std::filesystem::remove(path);
    return path;
  }
};

TEST_F(WindowLoopTest, ScreenshotIsTakenOnTheLastFrame) {
  WindowLoopOptions options;
  options.frames = 3;
  options.screenshot = FreshPath("window_loop.png");
  int frames = 0;
  options.beforeFrame = [&](float) { ++frames; };
  EXPECT_EQ(RunWindowLoop(client, *platform, options), 0);
  EXPECT_EQ(frames, 3);
  EXPECT_TRUE(std::filesystem::exists(options.screenshot));
}

TEST_F(WindowLoopTest, WindowClosedBeforeTheScreenshotIsAFailure) {
  WindowLoopOptions options;
  options.frames = 3;
  options.screenshot = FreshPath("window_loop_closed.png");
  SDL_Event quit;
  std::memset(&quit, 0, sizeof quit);
  quit.type = SDL_QUIT;
  // Queued before the loop starts, so the loop ends before the last frame, where the picture is
  // due.
  SDL_PushEvent(&quit);
  EXPECT_EQ(RunWindowLoop(client, *platform, options), 1);
  EXPECT_FALSE(std::filesystem::exists(options.screenshot));
}

TEST_F(WindowLoopTest, UnwritableScreenshotIsAFailure) {
  WindowLoopOptions options;
  options.frames = 1;
  // FreshPath creates only test_artifacts, not the folder inside it, so the file cannot be opened
  // for writing.
  options.screenshot = FreshPath("no_such_folder/x.png");
  EXPECT_EQ(RunWindowLoop(client, *platform, options), 1);
}

}  // namespace
}  // namespace gb
