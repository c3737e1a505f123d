#pragma once
// GameSettings: what a player sets for the whole game, per client, kept in the
// preferences store under "Settings.*": the master, effects and music volumes, fullscreen,
// the UI scale, whether the on-screen touch controls show on every screen, and the key
// bindings (KeyBindings). The nickname is the account's ("Nickname").
//
// Load() reads them at start; Set values, then Commit(): stored, applied to the audio and
// the key bindings, and `changed` raised for what only the program can apply (the
// window's fullscreen) and for the scenes (UI scale, touch controls: SettingsApplier).
#include "common/Event.h"

namespace gb {

class Client;

class GameSettings {
 public:
  static constexpr float kMinUiScale = 0.75f;
  static constexpr float kMaxUiScale = 1.5f;

  float masterVolume = 1.0f;
  float effectsVolume = 1.0f;
  float musicVolume = 0.6f;
  bool fullscreen = false;
  float uiScale = 1.0f;
  bool touchControls = false;

  Event<> changed;

  static GameSettings& Of(Client& client);
  // Reads the store (values out of range are brought into it) and applies them.
  static void Load(Client& client);
  static void Commit(Client& client);
  // Volumes to the audio manager.
  static void ApplyAudio(Client& client);
  // Each change of any setting counts one up (appliers compare it).
  int Version() const { return version_; }

 private:
  int version_ = 0;
};

}  // namespace gb
