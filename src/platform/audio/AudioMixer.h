#pragma once
// AudioMixer: the bookkeeping behind IAudio that both backends share: the voices that
// play (item, place, attached object, time played), the music playlist and its track,
// the listener and the volumes. For each voice it works out the gain (item volume x
// effects x master x distance falloff) and the direction from the listener, which a
// backend turns into sound; the hooks tell the backend when a voice or track starts,
// changes or stops. At most kMaxVoices effects play at once: a new one replaces the
// oldest one-shot.
#include <deque>
#include <vector>

#include "platform/audio/AudioCatalogue.h"
#include "platform/audio/IAudio.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace gb {

struct AudioVoice {
  AudioHandle handle = 0;
  const AudioItem* item = nullptr;
  Vec3 position{0.0f};
  Ref<GameObject> attached;
  bool wasAttached = false;
  float elapsed = 0.0f;
  float gain = 1.0f;
  // Degrees clockwise from the listener's forward (0 ahead, 90 right) and the distance.
  float angle = 0.0f;
  float distance = 0.0f;
};

class AudioMixer : public IAudio {
 public:
  static constexpr std::size_t kMaxVoices = 24;

  explicit AudioMixer(const AudioCatalogue& catalogue = AudioCatalogue::InUse()) : catalogue_(catalogue) {}

  AudioHandle Play(std::string_view item, const Vec3& position) override;
  AudioHandle PlayAttached(std::string_view item, GameObject& target) override;
  void Stop(AudioHandle handle) override;
  void StopAll() override;
  bool IsPlaying(AudioHandle handle) const override { return Find(handle) != nullptr; }

  void PlayMusic(std::string_view playlist) override;
  void StopMusic() override;
  const std::string& CurrentPlaylist() const override { return playlist_; }
  void SetMusicFollow(Transform* target) override;

  void SetListener(GameObject* listener) override;
  GameObject* Listener() const override { return listener_.get(); }

  void SetVolume(AudioChannel channel, float volume) override;
  float Volume(AudioChannel channel) const override;

  void Update(float delta_time) override;

  const std::vector<AudioVoice>& Voices() const { return voices_; }
  const AudioVoice* Find(AudioHandle handle) const;
  // The track of the playlist that plays, or empty.
  std::string CurrentTrack() const;
  GameObject* MusicFollow() const { return musicFollow_.get(); }
  const AudioCatalogue& Catalogue() const { return catalogue_; }
  float MusicGain() const;

 protected:
  virtual void OnVoiceStart(const AudioVoice& voice) {}
  virtual void OnVoiceChange(const AudioVoice& voice) {}
  virtual void OnVoiceStop(const AudioVoice& voice) {}
  virtual void OnTrackStart(const AudioItem& track, float gain) {}
  virtual void OnMusicStop() {}
  virtual void OnMusicGain(float gain) {}

 private:
  AudioHandle Start(std::string_view item, const Vec3& position, GameObject* target);
  void Place(AudioVoice& voice) const;
  void StartTrack();

  const AudioCatalogue& catalogue_;
  std::vector<AudioVoice> voices_;
  AudioHandle lastHandle_ = 0;
  Ref<GameObject> listener_;
  Ref<GameObject> musicFollow_;
  std::string playlist_;
  std::size_t trackIndex_ = 0;
  float trackElapsed_ = 0.0f;
  float master_ = 1.0f;
  float effects_ = 1.0f;
  float music_ = 0.8f;
};

}  // namespace gb
