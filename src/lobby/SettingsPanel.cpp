/*
 * Connects the settings widgets to the client's GameSettings in both directions. Awake gives the
 * widgets handlers that write their values into the settings, and Refresh copies the settings back
 * into the widgets when the panel opens. Sliders leave the storing to Close, while toggles and
 * stepping buttons commit on the spot. The nickname goes another way, through ApplyNickname into
 * the Account and the network client. rebinding_ ties the key buttons, Update and the binding
 * labels together: it holds the action waiting for a key, or -1.
 */
#include "lobby/SettingsPanel.h"

#include <fmt/format.h>

#include "lobby/Account.h"
#include "lobby/GameSettings.h"
#include "lobby/MainUI.h"
#include "lobby/Nickname.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/input/IInput.h"
#include "platform/net/NetClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"

namespace gb {

SettingsPanel* SettingsPanel::Find(Client& client) { return client.scene().FindComponent<SettingsPanel>(true); }

void SettingsPanel::Awake() {
  // The handlers live in the widgets and test this weak handle, as they may still fire after the
  // panel is gone.
  Ref<SettingsPanel> self(this);
  Client* c = &client();
  const auto volume = [self, c](Ref<Slider>& slider, float GameSettings::*field) {
    if (!slider) return;
    slider->onValueChanged.Add([self, c, field](float v) {
      if (!self) return;
      GameSettings::Of(*c).*field = v;
      // Heard while dragging, but not committed: a drag would otherwise commit at every step.
      GameSettings::ApplyAudio(*c);
    });
  };
  volume(masterVolume, &GameSettings::masterVolume);
  volume(effectsVolume, &GameSettings::effectsVolume);
  volume(musicVolume, &GameSettings::musicVolume);
  if (uiScale) uiScale->onValueChanged.Add([c](float v) { GameSettings::Of(*c).uiScale = v; });
  if (fullscreen) {
    fullscreen->onValueChanged.Add([self, c](bool on) {
      GameSettings::Of(*c).fullscreen = on;
      if (self) self->Commit();
    });
  }
  if (touchControls) {
    touchControls->onValueChanged.Add([self, c](bool on) {
      GameSettings::Of(*c).touchControls = on;
      if (self) self->Commit();
    });
  }
  const auto toggle = [self, c](Ref<Toggle>& t, bool GameSettings::*field) {
    if (!t) return;
    t->onValueChanged.Add([self, c, field](bool on) {
      GameSettings::Of(*c).*field = on;
      if (self) self->Commit();
    });
  };
  toggle(colourBlind, &GameSettings::colourBlind);
  toggle(debugDrawing, &GameSettings::debugDrawing);
  if (graphics) {
    graphics->onClick.Add([self, c] {
      GameSettings& s = GameSettings::Of(*c);
      // Steps round in a ring: with four levels, 3 becomes (3 + 1) % 4 = 0.
      s.graphics =
          static_cast<GameSettings::Graphics>((static_cast<int>(s.graphics) + 1) % GameSettings::kGraphicsCount);
      if (!self) return;
      self->RefreshGraphics();
      self->Commit();
    });
  }
  if (difficultyButton) {
    difficultyButton->onClick.Add([self, c] {
      GameSettings& s = GameSettings::Of(*c);
      s.difficulty = DifficultyName::FromInt((static_cast<int>(s.difficulty) + 1) % DifficultyName::kCount);
      if (!self) return;
      self->RefreshDifficulty();
      self->Commit();
    });
  }
  for (int a = 0; a < KeyBindings::Count; ++a) {
    if (!bindingButtons[a]) continue;
    bindingButtons[a]->onClick.Add([self, a] {
      if (!self) return;
      // Pressing another binding while one waits moves the wait; redrawing all labels removes the
      // first prompt.
      self->rebinding_ = a;
      self->RefreshBindings();
    });
  }
  if (nickname) {
    nickname->onEndEdit.Add([self](const std::string& text) {
      if (self) self->ApplyNickname(text);
    });
  }
  if (closeButton) {
    closeButton->onClick.Add([self] {
      if (self) self->Close();
    });
  }
  // Hidden only after the handlers are in place; IsOpen is then false until Open is called.
  gameObject().SetActive(false);
}

bool SettingsPanel::IsOpen() const { return gameObject().ActiveSelf(); }

void SettingsPanel::Open() {
  gameObject().SetActive(true);
  // Reset before Refresh, since the binding labels drawn there read it.
  rebinding_ = -1;
  Refresh();
}

void SettingsPanel::Close() {
  if (!IsOpen()) return;
  // A name still being typed is submitted while the panel is active, so closing does not lose it.
  if (nickname && nickname->Focused()) nickname->Submit();
  rebinding_ = -1;
  Commit();
  gameObject().SetActive(false);
}

void SettingsPanel::Commit() { GameSettings::Commit(client()); }

void SettingsPanel::Refresh() {
  const GameSettings& s = GameSettings::Of(client());
  // Setting values without notice keeps the handlers quiet; otherwise filling the panel could
  // itself commit for a toggle that changed.
  if (masterVolume) masterVolume->SetValueWithoutNotify(s.masterVolume);
  if (effectsVolume) effectsVolume->SetValueWithoutNotify(s.effectsVolume);
  if (musicVolume) musicVolume->SetValueWithoutNotify(s.musicVolume);
  if (uiScale) uiScale->SetValueWithoutNotify(s.uiScale);
  if (fullscreen) fullscreen->SetIsOnWithoutNotify(s.fullscreen);
  if (touchControls) touchControls->SetIsOnWithoutNotify(s.touchControls);
  if (colourBlind) colourBlind->SetIsOnWithoutNotify(s.colourBlind);
  if (debugDrawing) debugDrawing->SetIsOnWithoutNotify(s.debugDrawing);
  RefreshGraphics();
  if (nickname) nickname->SetTextWithoutNotify(Account::Of(client()).nickname);
  if (nicknameError) nicknameError->SetText("");
  RefreshDifficulty();
  RefreshBindings();
}

void SettingsPanel::RefreshGraphics() {
  if (graphicsLabel) {
    graphicsLabel->SetText(
        fmt::format("Graphics: {}", GameSettings::GraphicsName(GameSettings::Of(client()).graphics)));
  }
}

void SettingsPanel::RefreshDifficulty() {
  if (!difficultyLabel) return;
  difficultyLabel->SetText(fmt::format("Bots: {}", DifficultyName::Shown(GameSettings::Of(client()).difficulty)));
}

void SettingsPanel::RefreshBindings() {
  const KeyBindings& keys = KeyBindings::Of(client());
  for (int a = 0; a < KeyBindings::Count; ++a) {
    if (!bindingLabels[a]) continue;
    const auto action = static_cast<KeyBindings::Action>(a);
    bindingLabels[a]->SetText(
        a == rebinding_
            ? fmt::format("{}: <Color=#FFD34D>press a key</Color>", KeyBindings::ActionName(action))
            : fmt::format("{}: {}", KeyBindings::ActionName(action), KeyBindings::KeyName(keys.Get(action))));
  }
}

void SettingsPanel::ApplyNickname(const std::string& typed) {
  const std::string name = Nickname::Trim(typed);
  // The trimmed text goes back into the field even when refused: " 9Lives " becomes "9Lives" and
  // gets an error because of the digit, while the account keeps its old name.
  if (nickname) nickname->SetTextWithoutNotify(name);
  if (const char* error = Nickname::Error(name)) {
    if (nicknameError) nicknameError->SetText(fmt::format("<Color=Red>{}</Color>", error));
    return;
  }
  if (nicknameError) nicknameError->SetText("");
  Account& account = Account::Of(client());
  // Tested after the error is cleared, so retyping the current name removes the message without a
  // save or a network call.
  if (account.nickname == name) return;
  account.nickname = name;
  Account::SaveAccount(client());
  // Others see the new name from now on; the menu's field shows it.
  client().Get<NetClient>().SetNickName(name);
  if (MainUI* menu = scene().FindComponent<MainUI>(true); menu != nullptr && menu->loginNickname)
    menu->loginNickname->SetText(name);
}

void SettingsPanel::Update() {
  if (rebinding_ < 0) return;
  const IInput& in = IInput::Of(client());
  // Escape is tested before the scan, so here it cancels the wait and is not bound.
  if (in.GetKeyDown(Key::Escape)) {
    rebinding_ = -1;
    RefreshBindings();
    return;
  }
  // Keys are tried in enum order; if two go down in one frame, the lower bindable one is taken.
  for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
    const auto key = static_cast<Key>(k);
    if (!KeyBindings::Bindable(key) || !in.GetKeyDown(key)) continue;
    KeyBindings::Of(client()).Set(static_cast<KeyBindings::Action>(rebinding_), key);
    rebinding_ = -1;
    RefreshBindings();
    Commit();
    return;
  }
}

}  // namespace gb
