#pragma once
// SdlAudio: the audio backend of the window client, on SDL2_mixer. At start it synthesises
// every item of the catalogue (SoundSynth) into a mixer chunk; each voice of the mixer
// plays on a channel of its own with its gain and its direction from the listener; music
// plays on a reserved channel. Open() returns null, with the reason, when no audio device
// can be opened (the caller falls back to HeadlessAudio).
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioMixer.h"

namespace gb {

class SdlAudio : public AudioMixer {
 public:
  static std::unique_ptr<SdlAudio> Open(std::string* error, const AudioCatalogue& catalogue = AudioCatalogue::InUse());
  ~SdlAudio() override;

  static constexpr int kSampleRate = 44100;
  // How long the synthesis at start took.
  double SynthesisMilliseconds() const { return synthesisMs_; }

 protected:
  void OnVoiceStart(const AudioVoice& voice) override;
  void OnVoiceChange(const AudioVoice& voice) override;
  void OnVoiceStop(const AudioVoice& voice) override;
  void OnTrackStart(const AudioItem& track, float gain) override;
  void OnMusicStop() override;
  void OnMusicGain(float gain) override;

 private:
  explicit SdlAudio(const AudioCatalogue& catalogue) : AudioMixer(catalogue) {}
  void Synthesise();
  void* ChunkFor(const AudioItem& item) const;
  void Apply(int channel, const AudioVoice& voice);

  struct Sound {
    const AudioItem* item;
    std::vector<std::int16_t> stereo;
    void* chunk;  // Mix_Chunk
  };
  std::vector<Sound> sounds_;
  std::unordered_map<AudioHandle, int> channelOf_;
  std::vector<AudioHandle> ownerOf_;  // per channel, the voice that plays there
  double synthesisMs_ = 0.0;
};

}  // namespace gb
