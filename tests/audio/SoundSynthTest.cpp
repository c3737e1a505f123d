#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "content/GameSounds.h"
#include "platform/audio/AudioCatalogue.h"
#include "platform/audio/SoundSynth.h"

namespace gb {
namespace {

constexpr int kRate = 44100;

TEST(SoundSynthTest, EverySoundIsAudibleExactlyAsLongAsItsItemAndTheSameEachTime) {
  for (const AudioItem& item : GameSounds::Catalogue().Items()) {
    const auto pcm = sound_synth::Render(item, kRate);
    EXPECT_EQ(pcm.size(), static_cast<std::size_t>(std::lround(item.duration * kRate))) << item.name;
    int peak = 0;
    std::size_t clipped = 0;
    for (std::int16_t s : pcm) {
      peak = std::max(peak, std::abs(static_cast<int>(s)));
      clipped += std::abs(static_cast<int>(s)) >= 32000 ? 1 : 0;
    }
    EXPECT_GT(peak, 6000) << item.name << " is audible";
    EXPECT_LT(clipped, pcm.size() / 200) << item.name << " is not distorted";
    EXPECT_EQ(pcm, sound_synth::Render(item, kRate)) << item.name << " is deterministic";
  }
}

// A loop or a one-shot that ends in a jump clicks; looping items must join end to start.
TEST(SoundSynthTest, EndsDoNotClick) {
  for (const AudioItem& item : GameSounds::Catalogue().Items()) {
    const auto pcm = sound_synth::Render(item, kRate);
    ASSERT_GT(pcm.size(), 2u);
    const int last = pcm.back();
    if (item.loop) {
      // The step from the last sample to the first is like any other step of the wave.
      int largest_step = 0;
      for (std::size_t i = 1; i < pcm.size(); ++i) largest_step = std::max(largest_step, std::abs(pcm[i] - pcm[i - 1]));
      EXPECT_LE(std::abs(pcm.front() - last), largest_step) << item.name;
    } else if (item.voice != SynthVoice::MusicBeat && item.voice != SynthVoice::MusicPad) {
      EXPECT_LT(std::abs(last), 200) << item.name << " fades out";
    }
  }
}

}  // namespace
}  // namespace gb
