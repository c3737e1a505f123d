/*
 * Holds the game's sound items and playlists in one table, built on first use, and Register hands
 * that same table to the audio catalogue in use. Callers of Catalogue read the table without being
 * able to change it.
 */
#include "content/GameSounds.h"

namespace gb {

const AudioCatalogue& GameSounds::Catalogue() {
  // The lambda runs on the first call only, and the reference returned stays valid until the
  // program ends.
  static const AudioCatalogue catalogue = [] {
    AudioCatalogue c;
    c.Add({"RifleShot", 0.32f, false, 0.55f, 4.0f, 50.0f, SynthVoice::Gunshot});
    c.Add({"HandGunShot", 0.20f, false, 0.5f, 4.0f, 40.0f, SynthVoice::SharpShot});
    c.Add({"ShotgunShot", 0.55f, false, 0.75f, 5.0f, 55.0f, SynthVoice::Blast});
    c.Add({"CircleShot", 0.32f, false, 0.5f, 4.0f, 40.0f, SynthVoice::Sweep});
    c.Add({"GrenadeShot", 0.40f, false, 0.7f, 4.0f, 40.0f, SynthVoice::Thump});
    c.Add({"GrenadeExplosion", 1.30f, false, 1.0f, 6.0f, 70.0f, SynthVoice::Explosion});
    c.Add({"LaserShot", 0.50f, true, 0.45f, 4.0f, 40.0f, SynthVoice::Hum});
    c.Add({"CollectItem", 0.30f, false, 0.6f, 4.0f, 30.0f, SynthVoice::Chime});
    c.Add({"Reload", 0.55f, false, 0.6f, 3.0f, 25.0f, SynthVoice::Clicks});
    // Music is not placed in the world: its distances do not apply.
    c.Add({"GameMusicLoop", 9.6f, false, 0.35f, 1e9f, 1e9f, SynthVoice::MusicBeat});
    c.Add({"MainMenuLoop", 8.0f, false, 0.35f, 1e9f, 1e9f, SynthVoice::MusicPad});
    // A playlist names its items by string, so each name must match an item added above: GameMusic
    // holds GameMusicLoop alone.
    c.AddPlaylist({"GameMusic", {"GameMusicLoop"}});
    c.AddPlaylist({"MainMenu", {"MainMenuLoop"}});
    return c;
  }();
  return catalogue;
}

void GameSounds::Register() { AudioCatalogue::Use(Catalogue()); }

}  // namespace gb
