// Synthesis of every sound and music track of the game at the device's sample rate, as the
// window client does at start (aim: under 50 ms in all).
#include <benchmark/benchmark.h>

#include "content/GameSounds.h"
#include "platform/audio/AudioCatalogue.h"
#include "platform/audio/SoundSynth.h"
#include "platform/audio/sdl/SdlAudio.h"

namespace {

void BM_SynthesiseAll(benchmark::State& state) {
  const auto& catalogue = gb::GameSounds::Catalogue();
  std::size_t samples = 0;
  for (auto _ : state) {
    samples = 0;
    for (const gb::AudioItem& item : catalogue.Items()) {
      auto pcm = gb::sound_synth::Render(item, gb::SdlAudio::kSampleRate);
      samples += pcm.size();
      benchmark::DoNotOptimize(pcm.data());
    }
  }
  state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(BM_SynthesiseAll)->Unit(benchmark::kMillisecond);

void BM_SynthesiseItem(benchmark::State& state) {
  const gb::AudioItem& item = gb::GameSounds::Catalogue().Items()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(item.name);
  for (auto _ : state) {
    auto pcm = gb::sound_synth::Render(item, gb::SdlAudio::kSampleRate);
    benchmark::DoNotOptimize(pcm.data());
  }
}
BENCHMARK(BM_SynthesiseItem)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

}  // namespace
