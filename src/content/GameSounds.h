#pragma once
// GameSounds: the game's audio items and music playlists, put in use for the audio
// backends before the first client opens one (the window's backend synthesises every item
// when it opens): the shots of each gun ("RifleShot", "HandGunShot", "ShotgunShot",
// "CircleShot", "GrenadeShot", "LaserShot"), "GrenadeExplosion", "CollectItem", "Reload",
// and the playlists "GameMusic" and "MainMenu".
#include "platform/audio/AudioCatalogue.h"

namespace gb {

class GameSounds {
 public:
  static const AudioCatalogue& Catalogue();
  // Puts the table in use (AudioCatalogue::Use); every client's set-up calls it, the first
  // call counts.
  static void Register();
};

}  // namespace gb
