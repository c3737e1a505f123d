#pragma once
// GameSettings: what a player sets for the whole game, per client, kept in the
// preferences store under "Settings.*": the master, effects and music volumes, fullscreen,
// the UI scale, whether the on-screen touch controls show on every screen, the key
// bindings (KeyBindings), the colour-blind palette (it sets the client's PaletteChoice),
// the graphics quality, debug drawing and the difficulty of the computer-controlled
// players. The nickname is the account's ("Nickname").
//
// Load() reads them at start; Set values, then Commit(): stored, applied to the audio and
// the key bindings, and `changed` raised for what only the program can apply (the
// window's fullscreen) and for the scenes (UI scale, touch controls: SettingsApplier).
#include <optional>
#include <string_view>

#include "common/Difficulty.h"
#include "common/Event.h"

namespace gb {

class Client;

class GameSettings {
 public:
  static constexpr float kMinUiScale = 0.75f;
  static constexpr float kMaxUiScale = 1.5f;

  // Low: no shadows, no post-processing, the least gas detail, the 3D scene drawn at a
  // lower resolution than the window's. Auto: the window client picks one from the first seconds of
  // frame times.
  enum class Graphics { Low = 0, Medium = 1, High = 2, Auto = 3 };
  static constexpr int kGraphicsCount = 4;
  static const char* GraphicsName(Graphics graphics);
  // "low", "medium", "high", "auto" (any case); nothing for anything else.
  static std::optional<Graphics> ParseGraphics(std::string_view text);

  float masterVolume = 1.0f;
  float effectsVolume = 1.0f;
  float musicVolume = 0.6f;
  bool fullscreen = false;
  float uiScale = 1.0f;
  bool touchControls = false;
  bool colourBlind = false;
  Graphics graphics = Graphics::Auto;
  // Developer drawing over the scene (room volumes by danger state, the danger circle).
  bool debugDrawing = false;
  // What the scene is drawn with now: `graphics`, or Auto's pick once made (High until
  // then). Set by the window client; not stored.
  Graphics effectiveGraphics = Graphics::High;
  // The bots that `gasbound play` brings into the player's rooms.
  Difficulty difficulty = Difficulty::Normal;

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
