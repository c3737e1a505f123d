#pragma once
// SettingsPanel: the settings a player expects, in a panel over the menu or the game
// (the menu's Settings button, or Esc anywhere): nickname, master, effects and music
// volumes, fullscreen, UI scale, on-screen touch controls, colour-blind colours, debug
// drawing, the graphics quality (its button steps through Low, Medium, High and Auto), the
// bots' difficulty (its button steps through Easy, Normal and Hard), and the key bindings
// (press a binding, then the new key). Volumes are heard at once; everything is stored and
// applied when the panel closes, and toggles at once. The widgets are built by
// content/SettingsPanelBuilder and reachable here for tests.
#include <array>
#include <string>

#include "hud/KeyBindings.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class Button;
class Label;
class Slider;
class TextInput;
class Toggle;

class SettingsPanel : public Component {
 public:
  Ref<TextInput> nickname;
  Ref<Label> nicknameError;
  Ref<Slider> masterVolume;
  Ref<Slider> effectsVolume;
  Ref<Slider> musicVolume;
  Ref<Slider> uiScale;
  Ref<Toggle> fullscreen;
  Ref<Toggle> touchControls;
  Ref<Toggle> colourBlind;
  Ref<Toggle> debugDrawing;
  Ref<Button> graphics;
  Ref<Label> graphicsLabel;
  Ref<Button> difficultyButton;
  Ref<Label> difficultyLabel;
  std::array<Ref<Button>, KeyBindings::Count> bindingButtons{};
  std::array<Ref<Label>, KeyBindings::Count> bindingLabels{};
  Ref<Button> closeButton;

  // The panel of the active scene, or null.
  static SettingsPanel* Find(Client& client);

  void Open();
  void Close();
  bool IsOpen() const;
  // Waiting for the key of a binding (after its button was pressed).
  bool Rebinding() const { return rebinding_ >= 0; }

  void Awake() override;
  void Update() override;

 private:
  void Refresh();
  void RefreshBindings();
  void RefreshGraphics();
  void RefreshDifficulty();
  void ApplyNickname(const std::string& typed);
  void Commit();

  int rebinding_ = -1;
};

}  // namespace gb
