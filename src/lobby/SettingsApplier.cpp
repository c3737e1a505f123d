/*
 * Keeps one component alive per client that compares two counters each frame: scene loads and the
 * settings version. When either has moved, the settings are written onto the active scene. The
 * same frame then handles the open and close keys, gathers the controls that can be reached, moves
 * or presses the highlighted one, and finally redraws the frame around it. That order matters,
 * because the navigation reads whether the panel is open after the keys have changed it.
 */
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

namespace gb {
namespace {

// Held by the client rather than in a global, so two clients in one process each get their own
// applier.
struct ApplierSlot {
  Ref<SettingsApplier> applier;
};

constexpr float kFrameThickness = 3.0f;

}  // namespace

// The load handler captures a weak handle instead of the raw pointer, so it does nothing once the
// component is gone. It only bumps a counter; the work itself waits for the next Update.
SettingsApplier& SettingsApplier::Attach(Client& client) {
  ApplierSlot& slot = client.Get<ApplierSlot>();
  if (SettingsApplier* existing = slot.applier.get(); existing != nullptr) return *existing;
  GameObject* object = client.scenes().Persistent().CreateObject("SettingsApplier");
  auto* applier = object->AddComponent<SettingsApplier>();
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
  // The applied counters start at -1 and the scene counter at 0, so the first Update applies the
  // settings even if no load was ever reported.
  if (appliedSerial_ != sceneSerial_ || appliedVersion_ != settings.Version()) {
    // The remembered resolutions are keyed by canvas pointers of the former scene, so they go with
    // it. After a mere settings change they must stay, or the next pass would take an already
    // scaled resolution for the base.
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
    // Pad B closes the panel even while a binding waits for its key; Close drops that wait.
    panel->Close();
  }
  Navigate(scene);
}

void SettingsApplier::ApplyToScene(Scene& scene) {
  const GameSettings& settings = GameSettings::Of(client());
  // emplace leaves an existing entry alone, so the division starts from the first resolution seen
  // and never compounds. A base width of 1920 becomes 1536 at scale 1.25, and goes back to 1920 at
  // scale 1, not to 1536 divided again.
  for (Canvas* canvas : scene.FindComponents<Canvas>(true)) {
    auto [it, added] = baseResolution_.emplace(canvas, canvas->referenceResolution);
    // A larger UI scale is a smaller reference resolution: everything is drawn larger.
    canvas->referenceResolution = it->second / settings.uiScale;
  }
  // With the setting off, the call is made only to hide controls that are showing; otherwise the
  // HUD is left untouched.
  if (DesktopControls* controls = scene.FindComponent<DesktopControls>(true)) {
    if (settings.touchControls || controls->TouchControlsShown()) controls->ShowTouchControls(settings.touchControls);
  }
}

// Rebuilds the list of controls each frame, so it keeps no stale pointers and follows controls
// that appear or get disabled. The open panel takes precedence over the menu behind it. In any
// other scene with the panel closed the list is empty, which drops the highlight and, through
// PlaceFrame, its bars.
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
  // A highlight that is no longer in the list, for example on a menu button after the panel
  // opened, counts as none. The index arithmetic below relies on current being either null or in
  // the list.
  if (std::find(controls.begin(), controls.end(), current) == controls.end()) current = nullptr;
  const IInput& in = IInput::Of(client());
  TextInput* typing = nullptr;
  for (Selectable* s : controls) {
    if (auto* field = dynamic_cast<TextInput*>(s); field != nullptr && field->Focused()) typing = field;
  }
  const bool shift = in.GetKey(Key::LeftShift);
  const int step =
      (in.GetKeyDown(Key::Down) || in.GetPadButtonDown(PadButton::DPadDown) || (in.GetKeyDown(Key::Tab) && !shift)) ? 1
      : (in.GetKeyDown(Key::Up) || in.GetPadButtonDown(PadButton::DPadUp) || (in.GetKeyDown(Key::Tab) && shift))    ? -1
                                                                                                                    : 0;
  if (step != 0 && !controls.empty()) {
    // Ends the typing before the highlight leaves, so the field does not keep taking keys.
    if (typing != nullptr) typing->Submit();
    const auto n = static_cast<int>(controls.size());
    const auto at = std::find(controls.begin(), controls.end(), current);
    // Without a highlight, a step down starts at the first control and a step up at the last.
    // Otherwise it wraps: with 4 controls, up from 0 gives (0 - 1 + 4) % 4 = 3 and down from 3
    // gives (3 + 1 + 4) % 4 = 0. Adding n keeps the left side of % from going negative.
    const int index =
        current == nullptr ? (step > 0 ? 0 : n - 1) : (static_cast<int>(at - controls.begin()) + step + n) % n;
    current = controls[static_cast<std::size_t>(index)];
  }
  // Return that ends typing in a field (the field has just let go of the focus) moves on
  // to the next control instead of pressing anything.
  const bool finished_typing = typing == nullptr && wasTyping_ && in.GetKeyDown(Key::Return);
  if (finished_typing && current != nullptr && !controls.empty()) {
    const auto at = std::find(controls.begin(), controls.end(), current);
    current = controls[static_cast<std::size_t>((at - controls.begin() + 1) % static_cast<long>(controls.size()))];
  }
  // Return and Space press only when no field has the focus, since there they belong to the text.
  // The pad button types nothing, so it is accepted during typing too.
  const bool press =
      !finished_typing && (in.GetPadButtonDown(PadButton::South) ||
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
    // One press moves a twentieth of the slider's own range, so a slider from 0 to 1 moves by 0.05
    // whatever unit the setting has.
    const float range = slider->MaxValue() - slider->MinValue();
    if (in.GetKeyDown(Key::Right) || in.GetPadButtonDown(PadButton::DPadRight))
      slider->SetValue(slider->Value() + range * 0.05f);
    if (in.GetKeyDown(Key::Left) || in.GetPadButtonDown(PadButton::DPadLeft))
      slider->SetValue(slider->Value() - range * 0.05f);
  }
  highlighted_ = current;
  auto* field = dynamic_cast<TextInput*>(current);
  // Read by the next frame's finished_typing test; by then the field has already lost the focus,
  // so this is the only trace that Return belonged to it.
  wasTyping_ = field != nullptr && field->Focused();
  PlaceFrame();
}

// Rebuilds the bars only when the target changes or when they have vanished while the target
// remains. The bars are children of the old target, so they are destroyed and made anew instead of
// being moved over.
void SettingsApplier::PlaceFrame() {
  Selectable* target = highlighted_.get();
  if (target == framed_.get() && (target == nullptr || frame_[0])) return;
  for (auto& bar : frame_) {
    if (bar) bar->scene().Destroy(bar.get());
    bar = nullptr;
  }
  framed_ = target;
  if (target == nullptr || target->rectTransform() == nullptr) return;
  // Four thin bars along the control's edges, children of the control, so they move,
  // scale and hide with it and cover nothing of it.
  const Vec2 anchors[4][2] = {{Vec2(0.0f, 1.0f), Vec2(1.0f, 1.0f)},
                              {Vec2(0.0f, 0.0f), Vec2(1.0f, 0.0f)},
                              {Vec2(0.0f, 0.0f), Vec2(0.0f, 1.0f)},
                              {Vec2(1.0f, 0.0f), Vec2(1.0f, 1.0f)}};
  const float t = kFrameThickness;
  // Rows of the three tables belong together by index. Each bar stretches along its edge and is 2t
  // longer to fill the corners, and its centre lies t/2 outside the edge. With t = 3, a control
  // 100 wide gets horizontal bars 106 by 3, just beyond its border.
  const Vec2 sizes[4] = {Vec2(2.0f * t, t), Vec2(2.0f * t, t), Vec2(t, 2.0f * t), Vec2(t, 2.0f * t)};
  const Vec2 offsets[4] = {Vec2(0.0f, t * 0.5f), Vec2(0.0f, -t * 0.5f), Vec2(-t * 0.5f, 0.0f), Vec2(t * 0.5f, 0.0f)};
  Scene& scene = target->scene();
  for (int i = 0; i < 4; ++i) {
    GameObject* bar = scene.CreateObject("KeyboardHighlight", &target->transform());
    auto* rect = bar->AddComponent<RectTransform>();
    rect->anchorMin = anchors[i][0];
    rect->anchorMax = anchors[i][1];
    rect->sizeDelta = sizes[i];
    rect->anchoredPosition = offsets[i];
    auto* look = bar->AddComponent<Panel>();
    look->SetColor(Vec4(1.0f, 0.83f, 0.3f, 1.0f));
    // The bars must not catch the pointer, or they would take clicks meant for what lies beneath
    // them.
    look->raycastTarget = false;
    frame_[i] = bar;
  }
}

}  // namespace gb
