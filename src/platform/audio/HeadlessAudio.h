#pragma once
// HeadlessAudio: the audio backend of clients without a sound device. It keeps the whole
// mixer state (what plays, where, how loud, for how long, the music) and a history of
// every play, but makes no sound.
#include <string>
#include <vector>

#include "platform/audio/AudioMixer.h"

namespace gb {

struct AudioPlayRecord {
  AudioHandle handle;
  std::string item;
  Vec3 position;
  bool attached;
  bool loop;
  float gain;
};

class HeadlessAudio : public AudioMixer {
 public:
  using AudioMixer::AudioMixer;

  const std::vector<AudioPlayRecord>& History() const { return history_; }
  // Names of the tracks started, in order.
  const std::vector<std::string>& TrackHistory() const { return tracks_; }
  int CountPlays(std::string_view item) const;

 protected:
  void OnVoiceStart(const AudioVoice& voice) override;
  void OnTrackStart(const AudioItem& track, float gain) override { tracks_.push_back(track.name); }

 private:
  std::vector<AudioPlayRecord> history_;
  std::vector<std::string> tracks_;
};

}  // namespace gb
