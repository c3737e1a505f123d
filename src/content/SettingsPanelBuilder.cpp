/*
 * Builds the whole settings panel in one pass and returns the SettingsPanel component, whose
 * pointers to its fields, sliders, toggles, buttons and labels are filled in as each control is
 * made. The helpers take a row height and place a caption and its control side by side, measured
 * from the panel's centre. Only layout, captions, slider ranges and the nickname's limits are set
 * here; no control gets a current value. Build must fill in every pointer that the panel is to
 * use, so a new setting needs both a row and an assignment.
 */
#include "content/SettingsPanelBuilder.h"

#include <string>

#include "hud/KeyBindings.h"
#include "lobby/GameSettings.h"
#include "lobby/SettingsPanel.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiFactory.h"

namespace gb {
namespace {

constexpr float kLeft = -150.0f;  // labels' centre
constexpr float kRight = 110.0f;  // controls' centre

Label* AddLabel(Scene& scene, GameObject& parent, const std::string& name, const Vec2& at, const Vec2& size, float font,
                TextAlign align) {
  auto* label = CreateUiElement(scene, name, parent, Vec2(0.5f), at, size).AddComponent<Label>();
  label->fontSize = font;
  label->alignment = align;
  return label;
}

// Caption and slider share the height `y`. The caption is centred at -150 and 220 wide, so it ends
// at -40, where the slider (centred at 110, 300 wide) begins; widening either makes them overlap.
// `name` serves as both the object's name and the visible text.
Slider* AddSlider(Scene& scene, GameObject& parent, const std::string& name, float y, float min, float max) {
  AddLabel(scene, parent, name + "Label", Vec2(kLeft, y), Vec2(220.0f, 36.0f), 22.0f, TextAlign::Left)->SetText(name);
  auto* slider =
      CreateUiElement(scene, name, parent, Vec2(0.5f), Vec2(kRight, y), Vec2(300.0f, 26.0f)).AddComponent<Slider>();
  slider->SetMinValue(min);
  slider->SetMaxValue(max);
  return slider;
}

// `column` 1 puts the toggle in the right half of the panel.
Toggle* AddToggle(Scene& scene, GameObject& parent, const std::string& name, float y, int column = 0) {
  // The shift moves caption and box together. In column 0 the caption spans -260 to -40 and the
  // box -38 to -2; in column 1 they span 30 to 250 and 252 to 288, still inside the panel's
  // half-width of 340.
  const float shift = column == 0 ? 0.0f : 290.0f;
  AddLabel(scene, parent, name + "Label", Vec2(kLeft + shift, y), Vec2(220.0f, 36.0f), 22.0f, TextAlign::Left)
      ->SetText(name);
  return CreateUiElement(scene, name, parent, Vec2(0.5f), Vec2(kRight - 130.0f + shift, y), Vec2(36.0f, 36.0f))
      .AddComponent<Toggle>();
}

// Returns the button and writes its caption label through `text`, which must not be null. The
// label is a child of the button and has its size, so the caption is centred on the button
// wherever that is placed. It has no text until someone sets it.
Button* AddButton(Scene& scene, GameObject& parent, const std::string& name, const Vec2& at, const Vec2& size,
                  Label** text) {
  GameObject& object = CreateUiElement(scene, name, parent, Vec2(0.5f), at, size);
  auto* button = object.AddComponent<Button>();
  *text = AddLabel(scene, object, "Text", Vec2(0.0f), size, 20.0f, TextAlign::Center);
  return button;
}

}  // namespace

SettingsPanel* SettingsPanelBuilder::Build(Scene& scene) {
  // Held in a named local so that it lasts until Build returns and spans the creation of every
  // object below.
  Scene::BuildScope build(scene);
  Canvas& canvas = CreateCanvas(scene, "SettingsCanvas", kSortOrder);
  GameObject& panel =
      CreateUiElement(scene, "SettingsPanel", canvas.gameObject(), Vec2(0.5f), Vec2(0.0f), Vec2(680.0f, 700.0f));
  panel.AddComponent<Panel>()->SetColor(Vec4(0.06f, 0.07f, 0.10f, 0.96f));
  auto* settings = panel.AddComponent<SettingsPanel>();
  AddLabel(scene, panel, "Title", Vec2(0.0f, 300.0f), Vec2(600.0f, 50.0f), 36.0f, TextAlign::Center)
      ->SetText("Settings");

  AddLabel(scene, panel, "NicknameLabel", Vec2(kLeft, 220.0f), Vec2(220.0f, 36.0f), 22.0f, TextAlign::Left)
      ->SetText("Nickname");
  auto* field = CreateUiElement(scene, "Nickname", panel, Vec2(0.5f), Vec2(kRight, 220.0f), Vec2(300.0f, 40.0f))
                    .AddComponent<TextInput>();
  field->fontSize = 22.0f;
  field->characterLimit = 24;
  settings->nickname = field;
  // Created without text, just under the field and in line with it.
  settings->nicknameError =
      AddLabel(scene, panel, "NicknameError", Vec2(kRight, 186.0f), Vec2(300.0f, 24.0f), 16.0f, TextAlign::Left);

  settings->masterVolume = AddSlider(scene, panel, "Master volume", 145.0f, 0.0f, 1.0f);
  settings->effectsVolume = AddSlider(scene, panel, "Effects volume", 100.0f, 0.0f, 1.0f);
  settings->musicVolume = AddSlider(scene, panel, "Music volume", 55.0f, 0.0f, 1.0f);
  // The slider's ends come from GameSettings, so the range offered here follows a change of those
  // limits.
  settings->uiScale = AddSlider(scene, panel, "UI scale", 10.0f, GameSettings::kMinUiScale, GameSettings::kMaxUiScale);
  settings->fullscreen = AddToggle(scene, panel, "Fullscreen", -35.0f);
  settings->touchControls = AddToggle(scene, panel, "Touch controls", -80.0f);
  settings->colourBlind = AddToggle(scene, panel, "Colour-blind", -35.0f, 1);
  settings->debugDrawing = AddToggle(scene, panel, "Debug drawing", -80.0f, 1);
  // Two buttons on one row: the graphics quality and the bots' difficulty.
  Label* graphics_text = nullptr;
  settings->graphics = AddButton(scene, panel, "Graphics", Vec2(-150.0f, -122.0f), Vec2(280.0f, 38.0f), &graphics_text);
  settings->graphicsLabel = graphics_text;
  Label* difficulty_text = nullptr;
  settings->difficultyButton =
      AddButton(scene, panel, "Difficulty", Vec2(150.0f, -122.0f), Vec2(280.0f, 38.0f), &difficulty_text);
  settings->difficultyLabel = difficulty_text;

  AddLabel(scene, panel, "KeysLabel", Vec2(0.0f, -165.0f), Vec2(600.0f, 30.0f), 22.0f, TextAlign::Center)
      ->SetText("Keys (press one, then the new key)");
  for (int a = 0; a < KeyBindings::Count; ++a) {
    // Fills a grid of two columns and two rows: 0 goes to (-150, -205), 1 to (150, -205), 2 to
    // (-150, -252) and 3 to (150, -252). There are four places; an index of 4 would land on top of
    // 2, so more actions need a new layout, and the Close button's top edge is already at -284.
    const Vec2 at(a % 2 == 0 ? -150.0f : 150.0f, a < 2 ? -205.0f : -252.0f);
    Label* text = nullptr;
    settings->bindingButtons[a] =
        AddButton(scene, panel, std::string("Key") + KeyBindings::ActionName(static_cast<KeyBindings::Action>(a)), at,
                  Vec2(280.0f, 40.0f), &text);
    settings->bindingLabels[a] = text;
  }
  Label* close_text = nullptr;
  settings->closeButton = AddButton(scene, panel, "Close", Vec2(0.0f, -308.0f), Vec2(220.0f, 48.0f), &close_text);
  // This caption is fixed and so is set here, while the labels of the graphics, difficulty and key
  // buttons are handed to the panel empty.
  close_text->SetText("Close  [Esc]");
  return settings;
}

}  // namespace gb
