// The settings as a player uses them: opened with Esc or the menu's button, worked with
// the keyboard, kept in the preferences store for the next run.
#include <gtest/gtest.h>

#include "common/Palette.h"
#include "hud/KeyBindings.h"
#include "lobby/GameSettings.h"
#include "lobby/LobbyRoom.h"
#include "lobby/MainUI.h"
#include "lobby/SettingsApplier.h"
#include "lobby/SettingsPanel.h"
#include "platform/audio/IAudio.h"
#include "platform/engine/Scene.h"
#include "platform/input/ScriptedInput.h"
#include "platform/net/NetClient.h"
#include "platform/prefs/FilePreferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"

namespace gb::test {
namespace {

ScriptedInput& Keys(GameClient& c) { return dynamic_cast<ScriptedInput&>(IInput::Of(c.client())); }

void Tap(LobbyRoom& room, GameClient& c, Key key) {
  Keys(c).TapKey(key);
  room.Step();
}

TEST(SettingsTest, EscOpensTheSettingsAndWhatIsSetIsKeptForTheNextRun) {
  LobbyRoom room;
  {
    GameClient& c = room.Add("c", "pc");
    SettingsPanel* panel = SettingsPanel::Find(c.client());
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->IsOpen());
    Tap(room, c, Key::Escape);
    ASSERT_TRUE(panel->IsOpen());
    panel->musicVolume->SetValue(0.25f);
    EXPECT_FLOAT_EQ(IAudio::Of(c.client()).Volume(AudioChannel::Music), 0.25f) << "heard at once";
    panel->uiScale->SetValue(1.25f);
    panel->touchControls->SetIsOn(true);
    // The bots' difficulty steps round: Normal, Hard, Easy.
    EXPECT_EQ(panel->difficultyLabel->PlainText(), "Bots: Normal");
    panel->difficultyButton->Click();
    EXPECT_EQ(panel->difficultyLabel->PlainText(), "Bots: Hard");
    panel->difficultyButton->Click();
    EXPECT_EQ(panel->difficultyLabel->PlainText(), "Bots: Easy");
    // Rebinding: the button, then the new key; the key's old action takes the old key.
    panel->bindingButtons[KeyBindings::Roll]->Click();
    EXPECT_TRUE(panel->Rebinding());
    Tap(room, c, Key::F);
    EXPECT_EQ(KeyBindings::Of(c.client()).Get(KeyBindings::Roll), Key::F);
    EXPECT_EQ(panel->bindingLabels[KeyBindings::Roll]->PlainText(), "Roll: F");
    panel->bindingButtons[KeyBindings::Reload]->Click();
    Tap(room, c, Key::F);
    EXPECT_EQ(KeyBindings::Of(c.client()).Get(KeyBindings::Reload), Key::F);
    EXPECT_EQ(KeyBindings::Of(c.client()).Get(KeyBindings::Roll), Key::R) << "never two actions on one key";
    // Nickname: refused as in the menu, taken when valid, shown in the menu's field.
    panel->nickname->Focus();
    panel->nickname->SetText("9lives");
    panel->nickname->Submit();
    EXPECT_NE(panel->nicknameError->PlainText().find("begin with number"), std::string::npos);
    panel->nickname->Focus();
    panel->nickname->SetText("  Zed ");
    panel->nickname->Submit();
    EXPECT_EQ(LobbyRoom::Menu(c).loginNickname->Text(), "Zed");
    Tap(room, c, Key::Escape);
    EXPECT_FALSE(panel->IsOpen());
    room.Step();
    // The scale is on the menu's canvases: a larger UI is a smaller reference resolution.
    Canvas* menu_canvas = LobbyRoom::Menu(c).gameObject().GetComponent<Canvas>();
    EXPECT_NEAR(menu_canvas->referenceResolution.x, 1280.0f / 1.25f, 0.5f);
    room.Remove(c);
  }
  GameClient& again = room.Add("again", "pc");
  const GameSettings& s = GameSettings::Of(again.client());
  EXPECT_FLOAT_EQ(s.musicVolume, 0.25f);
  EXPECT_FLOAT_EQ(s.uiScale, 1.25f);
  EXPECT_TRUE(s.touchControls);
  EXPECT_EQ(s.difficulty, Difficulty::Easy);
  EXPECT_EQ(KeyBindings::Of(again.client()).Get(KeyBindings::Reload), Key::F);
  EXPECT_FLOAT_EQ(IAudio::Of(again.client()).Volume(AudioChannel::Music), 0.25f);
  EXPECT_EQ(LobbyRoom::Menu(again).loginNickname->Text(), "Zed");
}

TEST(SettingsTest, TheMenuWorksWithTheKeyboard) {
  LobbyRoom room;
  GameClient& c = room.Add("c");
  SettingsApplier& keys = SettingsApplier::Attach(c.client());
  EXPECT_EQ(keys.Highlighted(), nullptr);
  Tap(room, c, Key::Down);
  ASSERT_NE(keys.Highlighted(), nullptr);
  EXPECT_EQ(keys.Highlighted(), LobbyRoom::Menu(c).loginNickname.get()) << "the first control";
  Tap(room, c, Key::Down);
  EXPECT_EQ(keys.Highlighted(), LobbyRoom::Menu(c).loginButton.get());
  Tap(room, c, Key::Down);
  Tap(room, c, Key::Return);  // the Settings button
  SettingsPanel* panel = SettingsPanel::Find(c.client());
  ASSERT_TRUE(panel->IsOpen());
  Tap(room, c, Key::Down);  // the panel's first control: the nickname
  Tap(room, c, Key::Down);  // master volume
  const float before = panel->masterVolume->Value();
  Tap(room, c, Key::Left);
  EXPECT_NEAR(panel->masterVolume->Value(), before - 0.05f, 1e-4f);
  Tap(room, c, Key::Escape);
  EXPECT_FALSE(panel->IsOpen());
  // Back in the menu: up to the nickname, Return there starts typing, Return in the
  // field logs in, as a desktop's login form does.
  Tap(room, c, Key::Up);
  Tap(room, c, Key::Up);
  Tap(room, c, Key::Up);
  EXPECT_EQ(keys.Highlighted(), LobbyRoom::Menu(c).loginNickname.get());
  Tap(room, c, Key::Return);
  EXPECT_TRUE(LobbyRoom::Menu(c).loginNickname->Focused());
  Tap(room, c, Key::Return);
  EXPECT_FALSE(LobbyRoom::Menu(c).loginNickname->Focused());
  ASSERT_TRUE(room.StepUntil([&] { return c.SceneName() == "PrepareRoom"; }));
}

}  // namespace
}  // namespace gb::test

namespace gb::test {
namespace {

TEST(SettingsTest, PaletteGraphicsAndDebugDrawingAreSetInThePanelAndKept) {
  LobbyRoom room;
  {
    GameClient& c = room.Add("c", "pc");
    SettingsPanel* panel = SettingsPanel::Find(c.client());
    ASSERT_NE(panel, nullptr);
    Tap(room, c, Key::Escape);
    ASSERT_TRUE(panel->IsOpen());
    EXPECT_EQ(c.client().Get<PaletteChoice>().kind, PaletteKind::Standard);
    panel->colourBlind->SetIsOn(true);
    EXPECT_EQ(c.client().Get<PaletteChoice>().kind, PaletteKind::ColourBlind) << "the colours change at once";
    panel->debugDrawing->SetIsOn(true);
    // The button steps Auto (the default) -> Low -> Medium.
    EXPECT_EQ(panel->graphicsLabel->PlainText(), "Graphics: Auto");
    panel->graphics->Click();
    panel->graphics->Click();
    EXPECT_EQ(panel->graphicsLabel->PlainText(), "Graphics: Medium");
    Tap(room, c, Key::Escape);
    room.Remove(c);
  }
  GameClient& again = room.Add("again", "pc");
  const GameSettings& s = GameSettings::Of(again.client());
  EXPECT_TRUE(s.colourBlind);
  EXPECT_TRUE(s.debugDrawing);
  EXPECT_EQ(s.graphics, GameSettings::Graphics::Medium);
  EXPECT_EQ(again.client().Get<PaletteChoice>().kind, PaletteKind::ColourBlind) << "applied at start";
}

TEST(SettingsTest, GraphicsNamesParseInAnyCaseAndNothingElse) {
  const std::pair<const char*, std::optional<GameSettings::Graphics>> cases[] = {
      {"low", GameSettings::Graphics::Low},
      {"MEDIUM", GameSettings::Graphics::Medium},
      {"High", GameSettings::Graphics::High},
      {"auto", GameSettings::Graphics::Auto},
      {"", std::nullopt},
      {"ultra", std::nullopt},
      {"low ", std::nullopt},
      {"2", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(GameSettings::ParseGraphics(text), expected) << text;
}

}  // namespace
}  // namespace gb::test
