#pragma once
// The game's audio items and music playlists: what each name is, how long it lasts,
// whether it loops, how loud it is and how far it carries. Both audio backends use this
// table; the SDL one synthesises each entry's sound from its `voice` at start.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gb {

// How an item's sound is made (see SoundSynth).
enum class SynthVoice {
  Gunshot,
  PistolShot,
  ShotgunBlast,
  PulseShot,
  Thump,
  Explosion,
  LaserHum,
  Chime,
  Reload,
  MusicGame,
  MusicMenu
};

struct AudioItem {
  std::string name;
  float duration = 0.5f;  // seconds of one play (one loop for looping items)
  bool loop = false;
  float volume = 1.0f;
  float minDistance = 4.0f;   // full volume up to here
  float maxDistance = 45.0f;  // silent from here on
  SynthVoice voice = SynthVoice::Gunshot;
};

struct Playlist {
  std::string name;
  std::vector<std::string> tracks;  // item names, played in order and then from the top
};

class AudioCatalogue {
 public:
  // The game's own items ("RifleShot", "GrenadeShot", "GrenadeExplosion", "LaserShot",
  // "CollectItem"), a shot of its own for the hand gun, shotgun and circle gun
  // ("HandGunShot", "ShotgunShot", "CircleShot"), "Reload", and the playlists
  // ("GameMusic", "MainMenu").
  static const AudioCatalogue& Game();

  void Add(AudioItem item) { items_.push_back(std::move(item)); }
  void AddPlaylist(Playlist playlist) { playlists_.push_back(std::move(playlist)); }
  const AudioItem* FindItem(std::string_view name) const;
  const Playlist* FindPlaylist(std::string_view name) const;
  const std::vector<AudioItem>& Items() const { return items_; }
  const std::vector<Playlist>& Playlists() const { return playlists_; }

 private:
  std::vector<AudioItem> items_;
  std::vector<Playlist> playlists_;
};

}  // namespace gb
