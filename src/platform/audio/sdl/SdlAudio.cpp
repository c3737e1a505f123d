#include "platform/audio/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <chrono>
#include <cmath>

#include "common/Log.h"
#include "platform/audio/SoundSynth.h"

namespace gb {
namespace {

constexpr int kMusicChannel = 0;
// The effect channels (1 .. kMaxVoices), so a free one can be found before it plays.
constexpr int kVoiceGroup = 1;

Uint8 ToVolume(float gain) { return static_cast<Uint8>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

// ALSA prints every failed step of opening a device straight to the terminal (eight lines
// on a machine without a sound card), before SDL reports the failure we log as one
// warning. SDL loads ALSA at run time, so its error handler is reached the same way.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
  static const bool done = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);  // kept loaded: SDL uses it
    if (alsa == nullptr) return false;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set == nullptr) return false;
    set(IgnoreAlsaError);
    return true;
  }();
  (void)done;
}

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open(std::string* error, const AudioCatalogue& catalogue) {
  SilenceAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (error != nullptr) *error = std::string("SDL audio could not start: ") + SDL_GetError();
    return nullptr;
  }
  if (Mix_OpenAudio(kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
    if (error != nullptr) *error = std::string("no audio device: ") + Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlAudio> audio(new SdlAudio(catalogue));
  Mix_AllocateChannels(static_cast<int>(kMaxVoices) + 1);
  Mix_ReserveChannels(1);
  Mix_GroupChannels(1, static_cast<int>(kMaxVoices), kVoiceGroup);
  audio->ownerOf_.assign(kMaxVoices + 1, 0);
  audio->Synthesise();
  return audio;
}

SdlAudio::~SdlAudio() {
  Mix_HaltChannel(-1);
  for (Sound& s : sounds_) Mix_FreeChunk(static_cast<Mix_Chunk*>(s.chunk));
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Synthesise() {
  const auto start = std::chrono::steady_clock::now();
  sounds_.reserve(Catalogue().Items().size());
  for (const AudioItem& item : Catalogue().Items()) {
    const std::vector<std::int16_t> mono = sound_synth::Render(item, kSampleRate);
    Sound sound{&item, std::vector<std::int16_t>(mono.size() * 2), nullptr};
    for (std::size_t i = 0; i < mono.size(); ++i) sound.stereo[2 * i] = sound.stereo[2 * i + 1] = mono[i];
    // The chunk borrows the samples; they live in sounds_ until the chunk is freed.
    sound.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(sound.stereo.data()),
                                    static_cast<Uint32>(sound.stereo.size() * sizeof(std::int16_t)));
    sounds_.push_back(std::move(sound));
  }
  synthesisMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  log::Info("Audio: {} sounds synthesised in {:.1f} ms", sounds_.size(), synthesisMs_);
}

void* SdlAudio::ChunkFor(const AudioItem& item) const {
  for (const Sound& s : sounds_) {
    if (s.item == &item) return s.chunk;
  }
  return nullptr;
}

void SdlAudio::Apply(int channel, const AudioVoice& voice) {
  Mix_Volume(channel, ToVolume(voice.gain));
  // The gain already holds the distance falloff; the mixer only places it left or right.
  Mix_SetPosition(channel, static_cast<Sint16>(std::lround(voice.angle)) % 360, 0);
}

void SdlAudio::OnVoiceStart(const AudioVoice& voice) {
  auto* chunk = static_cast<Mix_Chunk*>(ChunkFor(*voice.item));
  if (chunk == nullptr) return;
  // The mixer runs on its own thread: the channel gets its gain and side before the sound
  // starts, or a first buffer could go out at the channel's old volume.
  const int channel = Mix_GroupAvailable(kVoiceGroup);
  if (channel < 0 || channel >= static_cast<int>(ownerOf_.size())) return;
  Apply(channel, voice);
  if (Mix_PlayChannel(channel, chunk, voice.item->loop ? -1 : 0) != channel) return;
  ownerOf_[static_cast<std::size_t>(channel)] = voice.handle;
  channelOf_[voice.handle] = channel;
}

void SdlAudio::OnVoiceChange(const AudioVoice& voice) {
  auto it = channelOf_.find(voice.handle);
  if (it == channelOf_.end() || ownerOf_[static_cast<std::size_t>(it->second)] != voice.handle) return;
  Apply(it->second, voice);
}

void SdlAudio::OnVoiceStop(const AudioVoice& voice) {
  auto it = channelOf_.find(voice.handle);
  if (it == channelOf_.end()) return;
  // The channel may already carry a newer sound, which must keep playing.
  if (ownerOf_[static_cast<std::size_t>(it->second)] == voice.handle) {
    Mix_HaltChannel(it->second);
    ownerOf_[static_cast<std::size_t>(it->second)] = 0;
  }
  channelOf_.erase(it);
}

void SdlAudio::OnTrackStart(const AudioItem& track, float gain) {
  auto* chunk = static_cast<Mix_Chunk*>(ChunkFor(track));
  if (chunk == nullptr) return;
  Mix_Volume(kMusicChannel, ToVolume(gain));
  Mix_PlayChannel(kMusicChannel, chunk, 0);
}

void SdlAudio::OnMusicStop() { Mix_HaltChannel(kMusicChannel); }

void SdlAudio::OnMusicGain(float gain) { Mix_Volume(kMusicChannel, ToVolume(gain)); }

}  // namespace gb
