// `gasbound play` as a user runs it, unattended: from the menu with a computer-controlled
// player, through the prepare room, to a picture of the match.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "WindowFixture.h"
#include "support/ChildProcess.h"
#include "support/GasboundBinary.h"
#include "support/ShellCommand.h"

namespace gb::test {
namespace {

TEST(PlayScreenshotTest, AutopilotGoesFromTheMenuToAPictureOfTheMatch) {
  UseOffscreenVideoWithoutDisplay();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gb_play_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The player's data and settings stay in the test's folder; the window system's own
  // libraries keep allocations to the end, which is no leak of ours.
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  const std::string shot = (dir / "play.png").string();
  // The terminal too (stdout and the log on stderr): quiet but for one line at the start
  // and one at the end.
  Child play({GasboundBinary(), "play", "--name", "Ann", "--bots", "1", "--autopilot", "--countdown", "2",
              "--screenshot", shot, "--at", "1", "--width", "480", "--height", "270"},
             true);
  ASSERT_TRUE(play.Started());
  std::string out, line;
  while (!(line = play.ReadLine()).empty()) out += line;
  const int code = play.Wait(120.0);
  if (code == 1 && out.find("Screenshot") == std::string::npos) GTEST_SKIP() << "no window could be opened here";
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("taken in scene GameRoom"), std::string::npos) << out;
  const std::string logFile = (dir / "data" / "gasbound" / "logs" / "gasbound.log").string();
  EXPECT_EQ(out.rfind("gasbound 1.10: playing on this computer's own server with 1 bot; log in " + logFile + "\n", 0),
            0u)
      << out;
  EXPECT_NE(out.find("gasbound: played 1 match in "), std::string::npos) << out;
  EXPECT_EQ(out.find("[info]"), std::string::npos) << "info lines go to the file only: " << out;
  std::ifstream file(logFile);
  std::stringstream whole;
  whole << file.rdbuf();
  EXPECT_NE(whole.str().find("logged in as user"), std::string::npos) << "the file keeps the whole log";
  // The level under the character: the middle of the picture is lit floor.
  const std::optional<int> lit = LitPixelsInTheMiddle(shot, 480, 270);
  ASSERT_TRUE(lit.has_value()) << "a 480 x 270 picture";
  EXPECT_GT(*lit, 480 * 270 / 9 / 4);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// Two windows on one machine: each profile keeps its own nickname and device token (so
// its own account), its own bots and log; a bad profile name never names a folder.
TEST(PlayScreenshotTest, ProfilesKeepTheirOwnNameTokenAndLog) {
  UseOffscreenVideoWithoutDisplay();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("gb_profiles_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  const auto play = [&](const char* profile, const char* name) {
    Child run({GasboundBinary(), "play", "--profile", profile, "--name", name, "--bots", "1", "--autopilot",
               "--countdown", "2", "--screenshot", (dir / (std::string(profile) + ".png")).string(), "--at", "0.5",
               "--width", "320", "--height", "240"},
              true);
    std::string out, line;
    while (!(line = run.ReadLine()).empty()) out += line;
    return std::make_pair(run.Wait(120.0), out);
  };
  const auto [codeA, outA] = play("left", "Ann");
  if (codeA == 1 && outA.find("Screenshot") == std::string::npos) GTEST_SKIP() << "no window could be opened here";
  EXPECT_EQ(codeA, 0) << outA;
  const auto [codeB, outB] = play("right", "Bea");
  EXPECT_EQ(codeB, 0) << outB;
  const auto read = [](const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  };
  const auto profile = [&](const char* p) { return dir / "config" / "gasbound" / "profiles" / p; };
  EXPECT_NE(read(profile("left") / "preferences.json").find("\"Ann\""), std::string::npos);
  EXPECT_NE(read(profile("right") / "preferences.json").find("\"Bea\""), std::string::npos);
  const std::string tokenA = read(profile("left") / "device-id");
  EXPECT_EQ(tokenA.size(), 33u) << tokenA;
  EXPECT_NE(tokenA, read(profile("right") / "device-id")) << "two profiles never share an account";
  EXPECT_FALSE(std::filesystem::exists(dir / "config" / "gasbound" / "device-id")) << "the default profile untouched";
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "gasbound" / "profiles" / "left" / "logs" / "gasbound.log"));
  EXPECT_TRUE(std::filesystem::exists(dir / "data" / "gasbound" / "profiles" / "right" / "bots"));
  // A name that would leave the profiles' folder is refused before anything is made.
  const ShellResult bad = RunShell(ShellQuote(GasboundBinary()) + " play --profile ../../etc");
  EXPECT_EQ(bad.exitCode, 2) << bad.output;
  EXPECT_NE(bad.output.find("'../../etc' is not a profile name"), std::string::npos) << bad.output;
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// Without a display the window would run unseen until killed; it says so and ends at once.
TEST(PlayScreenshotTest, PlayWithoutADisplayFailsAtOnceSayingWhy) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gb_play_nd_" + std::to_string(getpid()));
  for (const char* environment : {"-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "SDL_VIDEODRIVER=offscreen"}) {
    const ShellResult r =
        RunShell("env " + std::string(environment) + " XDG_DATA_HOME=" + ShellQuote((dir / "d").string()) +
                 " XDG_CONFIG_HOME=" + ShellQuote((dir / "c").string()) + " ASAN_OPTIONS=detect_leaks=0 timeout 30 " +
                 ShellQuote(GasboundBinary()) + " play --bots 0");
    EXPECT_EQ(r.exitCode, 1) << environment << " (124: it ran unseen until the timeout)\n" << r.output;
    EXPECT_NE(r.output.find("there is no display to show it on"), std::string::npos) << r.output;
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace gb::test
