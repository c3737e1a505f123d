#pragma once
// A table of audio items and music playlists: what each name is, how long it lasts,
// whether it loops, how loud it is and how far it carries. Both audio backends use the one
// in use (InUse); the SDL one synthesises each entry's sound from its `voice` when it
// opens, so the game puts its own table in use (Use) before it opens a backend.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gb {

// How an item's sound is made (see SoundSynth).
enum class SynthVoice { Gunshot, SharpShot, Blast, Sweep, Thump, Explosion, Hum, Chime, Clicks, MusicBeat, MusicPad };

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
  // The process's table, empty until Use: backends keep a reference to it and look up
  // each name when it plays, so a table put in use later still reaches a headless mixer.
  static const AudioCatalogue& InUse();
  // Puts `catalogue` in use, once: a later call changes nothing (clients on other threads
  // may be reading it by then).
  static void Use(const AudioCatalogue& catalogue);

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
