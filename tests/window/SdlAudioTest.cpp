#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "content/GameSounds.h"
#include "platform/audio/sdl/SdlAudio.h"

namespace gb {
namespace {

// The real mixed output, captured by SDL's disk driver.
class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories("test_artifacts");
    // One file per test: ctest runs the tests of this file side by side.
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    path = std::filesystem::absolute("test_artifacts/mixed_audio_" + name + ".raw").string();
    std::filesystem::remove(path);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
  }
  void TearDown() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }

  // Peak of the captured samples after `seconds` of play. With `after_play`, only what
  // the mixer wrote once `play` had returned counts (past two mixing buffers).
  int CapturePeak(const std::function<void(SdlAudio&)>& play, float seconds, bool after_play = false) {
    std::string error;
    GameSounds::Register();  // the window's backend synthesises the table in use as it opens
    auto audio = SdlAudio::Open(&error);
    if (!audio) {
      skipped = error;
      return -1;
    }
    play(*audio);
    std::error_code ec;
    std::uintmax_t first = 0;
    if (after_play) {
      // The disk driver mixes on its own thread, faster than real time: while `play` ran it
      // may already have written many buffers.
      first = std::filesystem::file_size(path, ec) + 2 * 1024 * 4;
      if (ec) first = 0;
    }
    for (float t = 0; t < seconds; t += 0.02f) {
      audio->Update(0.02f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // On a busy machine that thread may not have written `seconds` of sound yet: wait for
    // at least half of it (16-bit stereo at 44.1 kHz), within a generous bound.
    const auto min_bytes = first + static_cast<std::uintmax_t>(seconds * 44100.0f * 4.0f * 0.5f);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
      const std::uintmax_t size = std::filesystem::file_size(path, ec);
      if (!ec && size >= min_bytes) break;
      audio->Update(0.02f);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    audio.reset();
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int peak = 0;
    for (std::size_t i = static_cast<std::size_t>(first) & ~std::size_t{1}; i + 1 < bytes.size(); i += 2) {
      const auto s = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) | (bytes[i + 1] << 8));
      peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    captured = bytes.size();
    return peak;
  }

  std::string path;
  std::string skipped;
  std::size_t captured = 0;
};

TEST_F(SdlAudioTest, PlayedItemsReachTheOutputAndVolumeZeroIsSilent) {
  const int loud = CapturePeak([](SdlAudio& a) { a.Play("GrenadeExplosion", Vec3(0)); }, 0.3f);
  if (loud < 0) GTEST_SKIP() << "no audio output to capture: " << skipped;
  ASSERT_GT(captured, 1000u);
  EXPECT_GT(loud, 3000) << "the explosion is heard";
  const int muted = CapturePeak(
      [](SdlAudio& a) {
        a.SetVolume(AudioChannel::Master, 0.0f);
        a.Play("GrenadeExplosion", Vec3(0));
        a.PlayMusic("GameMusic");
      },
      0.3f);
  EXPECT_LT(muted, 50);
  const int music = CapturePeak([](SdlAudio& a) { a.PlayMusic("MainMenu"); }, 0.6f);
  EXPECT_GT(music, 1000) << "the menu music plays";
}

TEST_F(SdlAudioTest, StoppedLoopFallsSilent) {
  const int stopped = CapturePeak(
      [](SdlAudio& a) {
        const AudioHandle beam = a.Play("LaserShot", Vec3(0));
        a.Stop(beam);
      },
      0.3f, /*after_play=*/true);
  if (stopped < 0) GTEST_SKIP() << "no audio output to capture: " << skipped;
  EXPECT_LT(stopped, 50);
}

}  // namespace
}  // namespace gb
