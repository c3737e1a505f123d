/*
 * Keeps the list of playing sounds and the place in the music, and reports what starts, changes
 * and stops through its On... hooks. Start places a voice before announcing it; Update then ages
 * every voice, drops the finished ones and places the rest again. Music runs beside them as a
 * playlist name, a track index and the seconds played, and moves on only through Update.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "common/Log.h"
#include "platform/engine/GameObject.h"

namespace gb {

AudioHandle AudioMixer::Play(std::string_view item, const Vec3& position) { return Start(item, position, nullptr); }

AudioHandle AudioMixer::PlayAttached(std::string_view item, GameObject& target) {
  return Start(item, target.transform().Position(), &target);
}

AudioHandle AudioMixer::Start(std::string_view name, const Vec3& position, GameObject* target) {
  const AudioItem* item = catalogue_.FindItem(name);
  if (item == nullptr) {
    log::Warning("Audio item not found: {}", name);
    return 0;
  }
  if (voices_.size() >= kMaxVoices) {
    // New voices go to the back and erasing keeps the order, so the first one that does not loop
    // is the oldest. Loops are never pushed out: when they fill every slot, the new sound is
    // dropped instead.
    auto oldest = std::find_if(voices_.begin(), voices_.end(), [](const AudioVoice& v) { return !v.item->loop; });
    if (oldest == voices_.end()) {
      log::Warning("Audio: {} looping sounds play, {} dropped", voices_.size(), name);
      return 0;
    }
    OnVoiceStop(*oldest);
    voices_.erase(oldest);
  }
  AudioVoice voice;
  voice.handle = ++lastHandle_;
  voice.item = item;
  voice.position = position;
  voice.attached = target;
  // Once the target is gone, attached reads as null, just like a sound that never had one; this
  // flag lets Update tell them apart and end the orphan.
  voice.wasAttached = target != nullptr;
  Place(voice);
  voices_.push_back(voice);
  OnVoiceStart(voices_.back());
  return voice.handle;
}

void AudioMixer::SetListener(GameObject* listener) { listener_ = listener; }

void AudioMixer::Stop(AudioHandle handle) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [&](const AudioVoice& v) { return v.handle == handle; });
  if (it == voices_.end()) return;
  const AudioVoice gone = *it;
  voices_.erase(it);
  OnVoiceStop(gone);
}

void AudioMixer::StopAll() {
  while (!voices_.empty()) Stop(voices_.back().handle);
}

const AudioVoice* AudioMixer::Find(AudioHandle handle) const {
  for (const auto& v : voices_) {
    if (v.handle == handle) return &v;
  }
  return nullptr;
}

// Without a listener every voice plays at angle 0 with no falloff. With one, RifleShot (volume
// 0.55, distances 4 and 50) heard from 8 units gets 4 / 8 = 0.5, so a gain of 0.275 at full
// channel volumes; from 50 units on it is cut to 0.
void AudioMixer::Place(AudioVoice& voice) const {
  if (GameObject* target = voice.attached.get()) voice.position = target->transform().Position();
  float falloff = 1.0f;
  voice.angle = 0.0f;
  voice.distance = 0.0f;
  if (GameObject* listener = listener_.get()) {
    const Transform& t = listener->transform();
    const Vec3 local = t.InverseTransformDirection(voice.position - t.Position());
    voice.distance = glm::length(voice.position - t.Position());
    const float min_d = voice.item->minDistance;
    if (voice.distance >= voice.item->maxDistance) {
      falloff = 0.0f;
    } else if (voice.distance > min_d) {
      falloff = min_d / voice.distance;
    }
    // Directly above, below or at the listener there is no bearing, so the angle stays 0.
    if (std::abs(local.x) + std::abs(local.z) > 1e-4f) {
      // 0 lies along the listener's local +z and 90 along +x; a sound along -x comes out as -90
      // and becomes 270.
      voice.angle = glm::degrees(std::atan2(local.x, local.z));
      if (voice.angle < 0.0f) voice.angle += 360.0f;
    }
  }
  voice.gain = voice.item->volume * effects_ * master_ * falloff;
}

void AudioMixer::Update(float delta_time) {
  for (std::size_t i = 0; i < voices_.size();) {
    AudioVoice& v = voices_[i];
    v.elapsed += delta_time;
    const bool owner_gone = v.wasAttached && !v.attached;
    if (owner_gone || (!v.item->loop && v.elapsed >= v.item->duration)) {
      // v refers into the vector and would show the next voice after the erase, so the hook gets a
      // copy. The index stays put for the same reason.
      const AudioVoice gone = v;
      voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(i));
      OnVoiceStop(gone);
      continue;
    }
    Place(v);
    OnVoiceChange(v);
    ++i;
  }
  if (!playlist_.empty()) {
    trackElapsed_ += delta_time;
    const AudioItem* track = catalogue_.FindItem(CurrentTrack());
    if (track != nullptr && trackElapsed_ >= track->duration) {
      // A track was found, so CurrentTrack has found this list and it is not empty. With a single
      // track, (0 + 1) % 1 is 0 and the same one starts over.
      const Playlist* list = catalogue_.FindPlaylist(playlist_);
      trackIndex_ = (trackIndex_ + 1) % list->tracks.size();
      StartTrack();
    }
  }
}

void AudioMixer::PlayMusic(std::string_view name) {
  const Playlist* list = catalogue_.FindPlaylist(name);
  if (list == nullptr || list->tracks.empty()) {
    log::Warning("Music playlist not found: {}", name);
    return;
  }
  playlist_ = std::string(name);
  trackIndex_ = 0;
  StartTrack();
}

void AudioMixer::StartTrack() {
  trackElapsed_ = 0.0f;
  const AudioItem* track = catalogue_.FindItem(CurrentTrack());
  if (track == nullptr) {
    // Logged before StopMusic, which clears the names shown here.
    log::Warning("Music track not found: {} of {}", CurrentTrack(), playlist_);
    StopMusic();
    return;
  }
  OnTrackStart(*track, MusicGain() * track->volume);
}

void AudioMixer::StopMusic() {
  if (playlist_.empty()) return;
  playlist_.clear();
  trackIndex_ = 0;
  OnMusicStop();
}

std::string AudioMixer::CurrentTrack() const {
  const Playlist* list = playlist_.empty() ? nullptr : catalogue_.FindPlaylist(playlist_);
  if (list == nullptr || trackIndex_ >= list->tracks.size()) return {};
  return list->tracks[trackIndex_];
}

void AudioMixer::SetMusicFollow(Transform* target) {
  musicFollow_ = target != nullptr ? &target->gameObject() : nullptr;
}

float AudioMixer::MusicGain() const { return music_ * master_; }

void AudioMixer::SetVolume(AudioChannel channel, float volume) {
  // A volume that is not a number (a damaged settings file) would silence every sound
  // through NaN gains and show as NaN on a slider: it counts as muted.
  const float v = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  switch (channel) {
    case AudioChannel::Master: master_ = v; break;
    case AudioChannel::Effects: effects_ = v; break;
    case AudioChannel::Music: music_ = v; break;
  }
  for (AudioVoice& voice : voices_) {
    Place(voice);
    OnVoiceChange(voice);
  }
  // Update never refreshes the music's gain, so without this the track would keep its old level
  // until the next one starts.
  if (const AudioItem* track = catalogue_.FindItem(CurrentTrack())) OnMusicGain(MusicGain() * track->volume);
}

float AudioMixer::Volume(AudioChannel channel) const {
  switch (channel) {
    case AudioChannel::Master: return master_;
    case AudioChannel::Effects: return effects_;
    case AudioChannel::Music: return music_;
  }
  return 0.0f;
}

}  // namespace gb
