/*
 * Copies the settings between the client's GameSettings object, its key bindings and the
 * preferences store. Load takes the current values as fallbacks, so a missing entry keeps its
 * default; Commit writes everything back. Both then push the volumes to the audio and raise the
 * version, but only Commit raises the changed event.
 */
#include "lobby/GameSettings.h"

#include <algorithm>
#include <string>

#include "hud/KeyBindings.h"
#include "platform/audio/IAudio.h"
#include "platform/engine/Client.h"
#include "platform/prefs/Preferences.h"

namespace gb {
namespace {

std::string KeyOf(KeyBindings::Action action) {
  // Indexed by the action's value, so the order must follow the Action enum; an action added there
  // needs its entry here, or the loops in Load and Commit read past the end.
  static const char* const kKeys[] = {"Settings.Key.Roll", "Settings.Key.Reload", "Settings.Key.FirstAid",
                                      "Settings.Key.BigMap"};
  return kKeys[static_cast<int>(action)];
}

float Volume(const Preferences& prefs, const char* key, float fallback) {
  return std::clamp(prefs.GetFloat(key, fallback), 0.0f, 1.0f);
}

}  // namespace

GameSettings& GameSettings::Of(Client& client) { return client.Get<GameSettings>(); }

void GameSettings::Load(Client& client) {
  GameSettings& s = Of(client);
  const Preferences& prefs = Preferences::Of(client);
  s.masterVolume = Volume(prefs, "Settings.MasterVolume", s.masterVolume);
  s.effectsVolume = Volume(prefs, "Settings.EffectsVolume", s.effectsVolume);
  s.musicVolume = Volume(prefs, "Settings.MusicVolume", s.musicVolume);
  s.fullscreen = prefs.GetInt("Settings.Fullscreen", s.fullscreen ? 1 : 0) != 0;
  s.uiScale = std::clamp(prefs.GetFloat("Settings.UiScale", s.uiScale), kMinUiScale, kMaxUiScale);
  s.touchControls = prefs.GetInt("Settings.TouchControls", s.touchControls ? 1 : 0) != 0;
  KeyBindings& keys = KeyBindings::Of(client);
  for (int a = 0; a < KeyBindings::Count; ++a) {
    const auto action = static_cast<KeyBindings::Action>(a);
    const int stored = prefs.GetInt(KeyOf(action), -1);
    // A missing or out-of-range number leaves the binding as it is. Set may swap keys, yet the
    // stored set still comes out: with R for Roll and Space for Reload, the first call already
    // gives Reload Space and the second changes nothing.
    if (stored >= 0 && stored < static_cast<int>(Key::Count)) keys.Set(action, static_cast<Key>(stored));
  }
  ApplyAudio(client);
  ++s.version_;
}

void GameSettings::Commit(Client& client) {
  GameSettings& s = Of(client);
  // Clamped in the object itself, so the store and the listeners get the same scale.
  s.uiScale = std::clamp(s.uiScale, kMinUiScale, kMaxUiScale);
  Preferences& prefs = Preferences::Of(client);
  prefs.SetFloat("Settings.MasterVolume", s.masterVolume);
  prefs.SetFloat("Settings.EffectsVolume", s.effectsVolume);
  prefs.SetFloat("Settings.MusicVolume", s.musicVolume);
  prefs.SetInt("Settings.Fullscreen", s.fullscreen ? 1 : 0);
  prefs.SetFloat("Settings.UiScale", s.uiScale);
  prefs.SetInt("Settings.TouchControls", s.touchControls ? 1 : 0);
  const KeyBindings& keys = KeyBindings::Of(client);
  for (int a = 0; a < KeyBindings::Count; ++a) {
    const auto action = static_cast<KeyBindings::Action>(a);
    prefs.SetInt(KeyOf(action), static_cast<int>(keys.Get(action)));
  }
  prefs.Save();
  ApplyAudio(client);
  ++s.version_;
  // Raised last, so listeners find the values stored, the audio updated and the new version in
  // place.
  s.changed.Raise();
}

void GameSettings::ApplyAudio(Client& client) {
  const GameSettings& s = Of(client);
  IAudio& audio = IAudio::Of(client);
  audio.SetVolume(AudioChannel::Master, s.masterVolume);
  audio.SetVolume(AudioChannel::Effects, s.effectsVolume);
  audio.SetVolume(AudioChannel::Music, s.musicVolume);
}

}  // namespace gb
