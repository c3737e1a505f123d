#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/GasboundBinary.h"
#include "support/ShellCommand.h"

namespace gb {
namespace {

// `gasbound level` as its own process, as a user starts it. The sanitizers' leak check is
// off in the child: the GL and audio drivers leak from code they have unloaded.
test::ShellResult RunLevel(const std::string& environment, const std::string& args) {
  return test::RunShell("env " + environment + " ASAN_OPTIONS=detect_leaks=0 timeout 30 " +
                        test::ShellQuote(test::GasboundBinary()) + " level --seed 3 " + args);
}

TEST(LevelViewCommandTest, TheViewWithoutADisplayFailsAtOnceSayingWhy) {
  for (const char* environment : {"-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", "SDL_VIDEODRIVER=offscreen"}) {
    const test::ShellResult r = RunLevel(environment, "--view");
    EXPECT_EQ(r.exitCode, 1) << environment << " (124: it ran unseen until the timeout)\n" << r.output;
    EXPECT_NE(r.output.find("there is no display to show it on"), std::string::npos) << r.output;
  }
}

TEST(LevelViewCommandTest, NoSoundIsOneWarningWithoutTheAudioLibrarysChatter) {
  // The audio driver is left to SDL, as on a player's machine; this one may have no sound card.
  const std::string shot = (std::filesystem::temp_directory_path() / "gb_level_view_sound.png").string();
  const test::ShellResult r =
      RunLevel("-u SDL_AUDIODRIVER SDL_VIDEODRIVER=offscreen", "--screenshot " + test::ShellQuote(shot));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
  std::size_t warnings = 0;
  for (std::size_t at = r.output.find("without sound"); at != std::string::npos;
       at = r.output.find("without sound", at + 1)) {
    ++warnings;
  }
  EXPECT_LE(warnings, 1u) << r.output;
  std::filesystem::remove(shot);
}

}  // namespace
}  // namespace gb
