#pragma once
// SoundSynth: makes the game's sounds and music in code, so the repository holds no
// audio files. Each AudioItem's voice is rendered to 16-bit mono samples of exactly its
// duration; looping items and music tracks are made to join end to start without a
// click (whole cycles of every tone). Deterministic: the same samples every run.
#include <cstdint>
#include <vector>

#include "platform/audio/AudioCatalogue.h"

namespace gb {

namespace sound_synth {

std::vector<std::int16_t> Render(const AudioItem& item, int sample_rate);

}  // namespace sound_synth
}  // namespace gb
