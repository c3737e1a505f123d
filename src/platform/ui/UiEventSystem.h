#pragma once
// UiEventSystem: the per-client pointer dispatcher of the UI (one per Client, made on first
// use). Each frame, before the updates, Process() turns the input's pointer, buttons,
// touches and typed keys into the events of PointerEvents.h; tests may also call
// PointerDown/PointerMove/PointerUp directly.
//
// Hit test: the canvases of the active and the persistent scene, in ascending sortOrder,
// each walked depth first (later elements lie on top). An element is hit when its object
// is active, the point lies in its RectTransform's screen rect, no InteractionGroup above
// it blocks raycasts, and it carries a Graphic with raycastTarget or a control
// (Selectable). The topmost hit wins.
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "common/MathTypes.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/ui/PointerEvents.h"

namespace gb {

class Canvas;
class Client;
class Component;
class IInput;
class TextInput;

class UiEventSystem {
 public:
  explicit UiEventSystem(Client& client) : client_(client) {}

  // Pixels the pointer must move while pressed before dragging begins.
  float dragThreshold = 10.0f;

  // The topmost element under the point, or null.
  GameObject* Raycast(const Vec2& screen_position) const;
  bool IsPointerOverElement(const Vec2& screen_position) const { return Raycast(screen_position) != nullptr; }

  void PointerDown(const Vec2& position, PointerButton button = PointerButton::Left, int pointer_id = kMousePointerId);
  void PointerMove(const Vec2& position, int pointer_id = kMousePointerId);
  void PointerUp(const Vec2& position, PointerButton button = PointerButton::Left, int pointer_id = kMousePointerId);

  // Reads one frame of input: mouse buttons and moves, touches, and every edit of the
  // frame (typed text and editing keys, in their order) into the focused text field.
  void Process(IInput& input);

  TextInput* FocusedInput() const;
  // Gives the keyboard focus to `input` (its text selected), as a click would; false when
  // it is not interactable. The field that had the focus ends its edit.
  bool Focus(TextInput& input);

  // Every active UI object of the client's canvases in drawing order (bottom first), with
  // the canvas it belongs to.
  static void ForEachElement(Client& client, const std::function<void(GameObject&, Canvas&)>& visit);

 private:
  struct Press {
    PointerEventData data;
    Ref<GameObject> hit;  // data.pressHit, checked before each delivery
    Ref<Component> downHandler;
    Ref<Component> clickHandler;
    Ref<Component> dragHandler;
    bool dragging = false;
    bool clickEligible = true;
  };
  using PressKey = std::pair<int, PointerButton>;

  void Move(Press& press, const Vec2& position);
  void UpdateFocus(Component* click_handler);

  Client& client_;
  std::map<PressKey, Press> presses_;
  std::map<int, Vec2> lastPositions_;
  Ref<TextInput> focused_;
  // What Process saw in the previous frame.
  std::optional<Vec2> lastMouse_;
  std::map<int, Vec2> lastTouches_;
};

}  // namespace gb
