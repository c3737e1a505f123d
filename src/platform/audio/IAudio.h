#pragma once
// IAudio: the audio manager of one client.
//   Play(item, point)        a named item at a world point;
//   PlayAttached(item, obj)  a named item that follows an object (and stops with it);
//   Stop(handle)             ends a play (a looping item plays until stopped);
//   PlayMusic(playlist)      plays a playlist's tracks in order, round and round, replacing
//                            the music that plays; StopMusic ends it;
//   SetMusicFollow           the object the music source sits on (music is not placed
//                            in the world: it is always at full music volume);
//   SetListener              where the game is heard (AudioListener does this);
//   volumes                  master, effects and music, each 0..1.
// Placed sounds fall off with the distance to the listener: full up to the item's
// minDistance, then minDistance / distance, silent from maxDistance. Without a listener
// everything is heard at full volume. Unknown names log a warning and return handle 0.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/MathTypes.h"

namespace gb {

class Client;
class GameObject;
class Transform;

using AudioHandle = std::uint64_t;
enum class AudioChannel { Master, Effects, Music };

class IAudio {
 public:
  virtual ~IAudio() = default;

  // The client's audio manager; a client that has none gets a HeadlessAudio (with its
  // frame hook), so game code never has to ask whether sound is there.
  static IAudio& Of(Client& client);

  virtual AudioHandle Play(std::string_view item, const Vec3& position) = 0;
  virtual AudioHandle PlayAttached(std::string_view item, GameObject& target) = 0;
  virtual void Stop(AudioHandle handle) = 0;
  virtual void StopAll() = 0;
  virtual bool IsPlaying(AudioHandle handle) const = 0;

  virtual void PlayMusic(std::string_view playlist) = 0;
  virtual void StopMusic() = 0;
  // The playlist playing, or empty.
  virtual const std::string& CurrentPlaylist() const = 0;
  virtual void SetMusicFollow(Transform* target) = 0;

  virtual void SetListener(GameObject* listener) = 0;
  virtual GameObject* Listener() const = 0;

  virtual void SetVolume(AudioChannel channel, float volume) = 0;
  virtual float Volume(AudioChannel channel) const = 0;

  // Once per frame, after the updates: follows attached sounds and the listener, ends
  // finished plays, moves playlists on.
  virtual void Update(float delta_time) = 0;
};

}  // namespace gb
