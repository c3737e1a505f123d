/*
 * Moves one client's settings between memory and its preferences store, and pushes them to the
 * palette and the audio. Load fills the client's GameSettings and KeyBindings; callers then change
 * the fields directly and call Commit, which writes them back, saves, applies them and raises
 * `changed`. The two must agree on each key string, so a new stored setting needs a line in both.
 * Both count the version up, but only Commit raises the event.
 */
#include "lobby/GameSettings.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "common/Palette.h"
#include "hud/KeyBindings.h"
#include "platform/audio/IAudio.h"
#include "platform/engine/Client.h"
#include "platform/prefs/Preferences.h"

namespace gb {
namespace {

// The action's number is the index, so the names must stand in the order of KeyBindings::Action,
// one for each value below KeyBindings::Count: Load and Commit loop over that whole range, and a
// missing name would read past the array.
std::string KeyOf(KeyBindings::Action action) {
  static const char* const kKeys[] = {"Settings.Key.Roll", "Settings.Key.Reload", "Settings.Key.FirstAid",
                                      "Settings.Key.BigMap"};
  return kKeys[static_cast<int>(action)];
}

// Clamps on reading, so an edited store cannot pass on an excessive volume: a stored 1.7 gives
// 1.0, a stored -0.2 gives 0.
float Volume(const Preferences& prefs, const char* key, float fallback) {
  return std::clamp(prefs.GetFloat(key, fallback), 0.0f, 1.0f);
}

void ApplyPalette(Client& client, const GameSettings& s) {
  client.Get<PaletteChoice>().Set(s.colourBlind ? PaletteKind::ColourBlind : PaletteKind::Standard);
}

}  // namespace

GameSettings& GameSettings::Of(Client& client) { return client.Get<GameSettings>(); }

const char* GameSettings::GraphicsName(Graphics graphics) {
  switch (graphics) {
    case Graphics::Low: return "Low";
    case Graphics::Medium: return "Medium";
    case Graphics::High: return "High";
    case Graphics::Auto: return "Auto";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "Auto";
}

// Compares both sides in lower case against GraphicsName, so the names live in one place: "HIGH"
// becomes "high" and matches at g = 2. The loop relies on the enumerators running from 0 to
// kGraphicsCount - 1 without gaps.
std::optional<GameSettings::Graphics> GameSettings::ParseGraphics(std::string_view text) {
  std::string lower;
  // The cast to unsigned char is needed because tolower is undefined for a negative char other
  // than EOF.
  for (char c : text) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  for (int g = 0; g < kGraphicsCount; ++g) {
    std::string name = GraphicsName(static_cast<Graphics>(g));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == lower) return static_cast<Graphics>(g);
  }
  return std::nullopt;
}

// Each current value is passed as the fallback, so a key that is not in the store leaves its
// setting as it was.
void GameSettings::Load(Client& client) {
  GameSettings& s = Of(client);
  const Preferences& prefs = Preferences::Of(client);
  s.masterVolume = Volume(prefs, "Settings.MasterVolume", s.masterVolume);
  s.effectsVolume = Volume(prefs, "Settings.EffectsVolume", s.effectsVolume);
  s.musicVolume = Volume(prefs, "Settings.MusicVolume", s.musicVolume);
  s.fullscreen = prefs.GetInt("Settings.Fullscreen", s.fullscreen ? 1 : 0) != 0;
  s.uiScale = std::clamp(prefs.GetFloat("Settings.UiScale", s.uiScale), kMinUiScale, kMaxUiScale);
  s.touchControls = prefs.GetInt("Settings.TouchControls", s.touchControls ? 1 : 0) != 0;
  s.colourBlind = prefs.GetInt("Settings.ColourBlind", s.colourBlind ? 1 : 0) != 0;
  // A stored value out of range (an older or edited file) keeps the default.
  const int graphics = prefs.GetInt("Settings.Graphics", static_cast<int>(s.graphics));
  if (graphics >= 0 && graphics < kGraphicsCount) s.graphics = static_cast<Graphics>(graphics);
  s.debugDrawing = prefs.GetInt("Settings.DebugDrawing", s.debugDrawing ? 1 : 0) != 0;
  ApplyPalette(client, s);
  s.difficulty = DifficultyName::FromInt(prefs.GetInt("Settings.Difficulty", static_cast<int>(s.difficulty)));
  KeyBindings& keys = KeyBindings::Of(client);
  for (int a = 0; a < KeyBindings::Count; ++a) {
    const auto action = static_cast<KeyBindings::Action>(a);
    const int stored = prefs.GetInt(KeyOf(action), -1);
    // -1 stands for nothing stored; that and a number beyond the known keys leave the action's
    // present binding alone.
    if (stored >= 0 && stored < static_cast<int>(Key::Count)) keys.Set(action, static_cast<Key>(stored));
  }
  ApplyAudio(client);
  ++s.version_;
}

void GameSettings::Commit(Client& client) {
  GameSettings& s = Of(client);
  // The clamped scale goes back into the field before it is stored, so listeners and the store see
  // the same number: 2.0 becomes 1.5.
  s.uiScale = std::clamp(s.uiScale, kMinUiScale, kMaxUiScale);
  Preferences& prefs = Preferences::Of(client);
  prefs.SetFloat("Settings.MasterVolume", s.masterVolume);
  prefs.SetFloat("Settings.EffectsVolume", s.effectsVolume);
  prefs.SetFloat("Settings.MusicVolume", s.musicVolume);
  prefs.SetInt("Settings.Fullscreen", s.fullscreen ? 1 : 0);
  prefs.SetFloat("Settings.UiScale", s.uiScale);
  prefs.SetInt("Settings.TouchControls", s.touchControls ? 1 : 0);
  prefs.SetInt("Settings.ColourBlind", s.colourBlind ? 1 : 0);
  prefs.SetInt("Settings.Graphics", static_cast<int>(s.graphics));
  prefs.SetInt("Settings.DebugDrawing", s.debugDrawing ? 1 : 0);
  prefs.SetInt("Settings.Difficulty", static_cast<int>(s.difficulty));
  const KeyBindings& keys = KeyBindings::Of(client);
  for (int a = 0; a < KeyBindings::Count; ++a) {
    const auto action = static_cast<KeyBindings::Action>(a);
    prefs.SetInt(KeyOf(action), static_cast<int>(keys.Get(action)));
  }
  prefs.Save();
  ApplyPalette(client, s);
  ApplyAudio(client);
  // Counted up before the event, so a listener that reads Version() already gets the new number.
  ++s.version_;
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
