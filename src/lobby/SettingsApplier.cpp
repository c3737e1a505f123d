#include "lobby/SettingsApplier.h"

#include <algorithm>
#include <vector>

#include "hud/DesktopControls.h"
#include "lobby/GameSettings.h"
#include "lobby/MainLogic.h"
#include "lobby/MainUI.h"
#include "lobby/SettingsPanel.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/input/IInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiFactory.h"

namespace gb {
namespace {

struct ApplierSlot {
  Ref<SettingsApplier> applier;
};

constexpr float kFrameThickness = 3.0f;

}  // namespace

SettingsApplier& SettingsApplier::Attach(Client& client) {
  ApplierSlot& slot = client.Get<ApplierSlot>();
  if (SettingsApplier* existing = slot.applier.get(); existing != nullptr) return *existing;
  Scene& persistent = client.scenes().Persistent();
  Scene::BuildScope build(persistent);
  // The keyboard highlight: four thin bars around the highlighted control, over everything.
  Canvas& canvas = CreateCanvas(persistent, "KeyboardHighlight", 1000);
  auto* applier = canvas.gameObject().AddComponent<SettingsApplier>();
  for (auto& bar : applier->frame_) {
    GameObject& object = CreateUiElement(persistent, "Bar", canvas.gameObject(), Vec2(0.0f), Vec2(0.0f), Vec2(1.0f));
    auto* look = object.AddComponent<Panel>();
    look->SetColor(Vec4(1.0f, 0.83f, 0.3f, 1.0f));
    look->raycastTarget = false;
    object.SetActive(false);
    bar = &object;
  }
  Ref<SettingsApplier> ref(applier);
  client.scenes().sceneLoaded.Add([ref](Scene&) {
    if (ref) ++ref->sceneSerial_;
  });
  slot.applier = applier;
  return *applier;
}

void SettingsApplier::Update() {
  Scene& scene = client().scene();
  const GameSettings& settings = GameSettings::Of(client());
  if (appliedSerial_ != sceneSerial_ || appliedVersion_ != settings.Version()) {
    if (appliedSerial_ != sceneSerial_) baseResolution_.clear();
    appliedSerial_ = sceneSerial_;
    appliedVersion_ = settings.Version();
    ApplyToScene(scene);
  }
  const IInput& in = IInput::Of(client());
  SettingsPanel* panel = SettingsPanel::Find(client());
  if (panel != nullptr && (in.GetKeyDown(Key::Escape) || in.GetPadButtonDown(PadButton::Start))) {
    // Esc while a binding waits for its key cancels only that (the panel handles it).
    if (!panel->IsOpen()) {
      panel->Open();
    } else if (!panel->Rebinding()) {
      panel->Close();
    }
  } else if (panel != nullptr && panel->IsOpen() && in.GetPadButtonDown(PadButton::East)) {
    panel->Close();
  }
  Navigate(scene);
}

void SettingsApplier::ApplyToScene(Scene& scene) {
  const GameSettings& settings = GameSettings::Of(client());
  for (Canvas* canvas : scene.FindComponents<Canvas>(true)) {
    auto [it, added] = baseResolution_.emplace(canvas, canvas->referenceResolution);
    // A larger UI scale is a smaller reference resolution: everything is drawn larger.
    canvas->referenceResolution = it->second / settings.uiScale;
  }
  if (DesktopControls* controls = scene.FindComponent<DesktopControls>(true)) {
    if (settings.touchControls || controls->TouchControlsShown()) controls->ShowTouchControls(settings.touchControls);
  }
}

void SettingsApplier::Navigate(Scene& scene) {
  SettingsPanel* panel = SettingsPanel::Find(client());
  const bool settings_open = panel != nullptr && panel->IsOpen();
  GameObject* root = nullptr;
  if (settings_open) {
    root = &panel->gameObject();
  } else if (scene.Name() == MainLogic::kSceneName) {
    if (MainUI* menu = scene.FindComponent<MainUI>()) root = &menu->gameObject();
  }
  std::vector<Selectable*> controls;
  if (root != nullptr) {
    for (Selectable* s : root->GetComponentsInChildren<Selectable>()) {
      if (s->IsInteractable()) controls.push_back(s);
    }
  }
  Selectable* current = highlighted_.get();
  if (std::find(controls.begin(), controls.end(), current) == controls.end()) current = nullptr;
  const IInput& in = IInput::Of(client());
  TextInput* typing = nullptr;
  for (Selectable* s : controls) {
    if (auto* field = dynamic_cast<TextInput*>(s); field != nullptr && field->Focused()) typing = field;
  }
  const bool shift = in.GetKey(Key::LeftShift);
  const int step = (in.GetKeyDown(Key::Down) || in.GetPadButtonDown(PadButton::DPadDown) ||
                    (in.GetKeyDown(Key::Tab) && !shift))
                       ? 1
                   : (in.GetKeyDown(Key::Up) || in.GetPadButtonDown(PadButton::DPadUp) ||
                      (in.GetKeyDown(Key::Tab) && shift))
                       ? -1
                       : 0;
  if (step != 0 && !controls.empty()) {
    if (typing != nullptr) typing->Submit();
    const auto n = static_cast<int>(controls.size());
    const auto at = std::find(controls.begin(), controls.end(), current);
    const int index = current == nullptr ? (step > 0 ? 0 : n - 1)
                                         : (static_cast<int>(at - controls.begin()) + step + n) % n;
    current = controls[static_cast<std::size_t>(index)];
  }
  // Return that ends typing in a field (the field has just let go of the focus) moves on
  // to the next control instead of pressing anything.
  const bool finished_typing = typing == nullptr && wasTyping_ && in.GetKeyDown(Key::Return);
  if (finished_typing && current != nullptr && !controls.empty()) {
    const auto at = std::find(controls.begin(), controls.end(), current);
    current = controls[static_cast<std::size_t>((at - controls.begin() + 1) % static_cast<long>(controls.size()))];
  }
  const bool press = !finished_typing && (in.GetPadButtonDown(PadButton::South) ||
                                          (typing == nullptr && (in.GetKeyDown(Key::Return) || in.GetKeyDown(Key::Space))));
  if (press && current != nullptr) {
    if (auto* button = dynamic_cast<Button*>(current)) button->Click();
    if (auto* toggle = dynamic_cast<Toggle*>(current)) toggle->Click();
    if (auto* field = dynamic_cast<TextInput*>(current)) {
      // Through the pointer's path, so the event system hands the typing to the field.
      UiEventSystem& events = client().Get<UiEventSystem>();
      const Vec2 at = field->rectTransform()->ScreenRect().Center();
      events.PointerDown(at);
      events.PointerUp(at);
    }
  } else if (press && current == nullptr && scene.Name() == MainLogic::kSceneName && !settings_open) {
    // Return in the menu logs in, as the login button does.
    if (MainUI* menu = scene.FindComponent<MainUI>(); menu != nullptr && menu->loginButton) menu->loginButton->Click();
  }
  if (auto* slider = dynamic_cast<Slider*>(current)) {
    const float range = slider->MaxValue() - slider->MinValue();
    if (in.GetKeyDown(Key::Right) || in.GetPadButtonDown(PadButton::DPadRight))
      slider->SetValue(slider->Value() + range * 0.05f);
    if (in.GetKeyDown(Key::Left) || in.GetPadButtonDown(PadButton::DPadLeft))
      slider->SetValue(slider->Value() - range * 0.05f);
  }
  highlighted_ = current;
  auto* field = dynamic_cast<TextInput*>(current);
  wasTyping_ = field != nullptr && field->Focused();
  PlaceFrame();
}

void SettingsApplier::PlaceFrame() {
  Selectable* target = highlighted_.get();
  RectTransform* rect = target != nullptr ? target->rectTransform() : nullptr;
  auto* canvas = gameObject().GetComponent<Canvas>();
  for (auto& bar : frame_) {
    if (bar) bar->SetActive(rect != nullptr && canvas != nullptr);
  }
  if (rect == nullptr || canvas == nullptr) return;
  const float scale = canvas->ScaleFactor();
  const Rect r = rect->ScreenRect();
  const Vec2 min = r.min / scale - Vec2(kFrameThickness);
  const Vec2 size = r.size / scale + Vec2(2.0f * kFrameThickness);
  const Vec2 centre = min + size * 0.5f;
  const Vec2 places[4][2] = {{Vec2(centre.x, min.y + kFrameThickness * 0.5f), Vec2(size.x, kFrameThickness)},
                             {Vec2(centre.x, min.y + size.y - kFrameThickness * 0.5f), Vec2(size.x, kFrameThickness)},
                             {Vec2(min.x + kFrameThickness * 0.5f, centre.y), Vec2(kFrameThickness, size.y)},
                             {Vec2(min.x + size.x - kFrameThickness * 0.5f, centre.y), Vec2(kFrameThickness, size.y)}};
  for (int i = 0; i < 4; ++i) {
    if (auto* bar_rect = frame_[i] ? frame_[i]->GetComponent<RectTransform>() : nullptr)
      bar_rect->Place(Vec2(0.0f), places[i][0], places[i][1]);
  }
}

}  // namespace gb
