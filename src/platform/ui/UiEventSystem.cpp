#include "platform/ui/UiEventSystem.h"

#include <algorithm>
#include <vector>

#include "platform/engine/Client.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Scene.h"
#include "platform/input/IInput.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InteractionGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/TextInput.h"

namespace gb {
namespace {

// Visits a parent before its children, and an inactive object hides its whole subtree.
void Walk(GameObject& object, Canvas& canvas, const std::function<void(GameObject&, Canvas&)>& visit) {
  if (!object.ActiveInHierarchy()) return;
  visit(object, canvas);
  // By index, reading the list again each step: a visitor may add or remove children
  // (one added shows, one removed is not reached), and a frame copies no lists.
  const std::vector<Transform*>& children = object.transform().Children();
  for (std::size_t i = 0; i < children.size(); ++i) Walk(children[i]->gameObject(), canvas, visit);
}

// The first enabled component implementing I at or above `object`.
template <class I>
Component* FindHandler(GameObject* object) {
  for (Transform* t = object != nullptr ? &object->transform() : nullptr; t != nullptr; t = t->Parent()) {
    for (const auto& c : t->gameObject().Components()) {
      if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
      if (dynamic_cast<I*>(c.get()) != nullptr) return c.get();
    }
  }
  return nullptr;
}

// The first drag handler at or above `hit`, but not above the object that took the press:
// pressing a button never drags the panel behind it.
Component* FindDragHandler(GameObject* hit, Component* down_handler) {
  const GameObject* stop = down_handler != nullptr ? &down_handler->gameObject() : nullptr;
  for (Transform* t = hit != nullptr ? &hit->transform() : nullptr; t != nullptr; t = t->Parent()) {
    for (const auto& c : t->gameObject().Components()) {
      if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
      if (dynamic_cast<IDragHandler*>(c.get()) != nullptr) return c.get();
    }
    // Checked after the object's own components, so a Slider, which takes both press and drag, is
    // still found. With no press handler the search runs up to the root.
    if (&t->gameObject() == stop) return nullptr;
  }
  return nullptr;
}

bool IsTarget(const GameObject& object) {
  for (const auto& c : object.Components()) {
    // Enabled() is enough here, as Walk() has already left out inactive objects.
    if (c->IsDestroyed() || !c->Enabled()) continue;
    if (const auto* g = dynamic_cast<const Graphic*>(c.get()); g != nullptr && g->raycastTarget) return true;
    if (dynamic_cast<const Selectable*>(c.get()) != nullptr) return true;
  }
  return false;
}

// Depends on both enums giving the same number to the same button.
MouseButton ToMouse(PointerButton b) { return static_cast<MouseButton>(static_cast<int>(b)); }

}  // namespace

void UiEventSystem::ForEachElement(Client& client, const std::function<void(GameObject&, Canvas&)>& visit) {
  std::vector<Canvas*> canvases;
  for (Canvas* c : ComponentRegistry<Canvas>::Of(client).Items()) {
    if (c->IsDestroyed()) continue;
    // Nested canvases are drawn as part of their outer canvas.
    Transform* parent = c->transform().Parent();
    // The search starts at the parent, because from its own object a canvas would find itself.
    if (parent != nullptr && parent->gameObject().GetComponentInParent<Canvas>() != nullptr) continue;
    canvases.push_back(c);
  }
  // Stable, so canvases with equal sortOrder keep their registry order from frame to frame.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  for (Canvas* canvas : canvases) Walk(canvas->gameObject(), *canvas, visit);
}

// Does not stop at the first hit: each later match overwrites `top`, and what is visited last lies
// on top.
GameObject* UiEventSystem::Raycast(const Vec2& screen_position) const {
  GameObject* top = nullptr;
  ForEachElement(client_, [&](GameObject& object, Canvas&) {
    const auto* rect = object.GetComponent<RectTransform>();
    if (rect == nullptr || !IsTarget(object)) return;
    if (!rect->ScreenRect().Contains(screen_position)) return;
    // An element whose group refuses raycasts is passed over, leaving the hit to whatever lies
    // beneath it.
    if (!InteractionGroup::AllowsRaycasts(object)) return;
    top = &object;
  });
  return top;
}

void UiEventSystem::PointerDown(const Vec2& position, PointerButton button, int pointer_id) {
  lastPositions_[pointer_id] = position;
  GameObject* hit = Raycast(position);
  Press press;
  press.data.pointerId = pointer_id;
  press.data.button = button;
  press.data.position = position;
  press.data.pressPosition = position;
  press.data.pressHit = hit;
  press.hit = hit;
  // Press and click handlers are looked up separately and may sit on different objects.
  press.downHandler = FindHandler<IPointerDownHandler>(hit);
  press.clickHandler = FindHandler<IPointerClickHandler>(hit);
  press.dragHandler = FindDragHandler(hit, press.downHandler.get());
  // Ends the edit in another field as soon as the press lands, even on empty space, where the
  // handler is null.
  if (button == PointerButton::Left) UpdateFocus(press.clickHandler.get());
  // Replaces any earlier press of the same pointer and button, and is stored before the handler
  // runs.
  presses_[{pointer_id, button}] = press;
  if (auto* h = dynamic_cast<IPointerDownHandler*>(press.downHandler.get())) h->OnPointerDown(press.data);
}

void UiEventSystem::Move(Press& press, const Vec2& position) {
  press.data.pressHit = press.hit.get();
  // Taken before the position is overwritten, so it is the step since the last event, not since
  // the press.
  press.data.delta = position - press.data.position;
  press.data.position = position;
  if (!press.dragHandler) return;
  if (!press.dragging) {
    // Measured from the press point, so slow movement adds up: with a threshold of 10 and steps of
    // 4, the third step (12) starts the drag. That same step also sends the first OnDrag().
    if (glm::length(position - press.data.pressPosition) < dragThreshold) return;
    press.dragging = true;
    // Dragging a panel from a button on it cancels the button's click; a component that handles
    // both keeps its click.
    if (press.dragHandler.get() != press.clickHandler.get()) press.clickEligible = false;
    if (auto* h = dynamic_cast<IBeginDragHandler*>(press.dragHandler.get())) h->OnBeginDrag(press.data);
  }
  if (auto* h = dynamic_cast<IDragHandler*>(press.dragHandler.get())) h->OnDrag(press.data);
}

void UiEventSystem::PointerMove(const Vec2& position, int pointer_id) {
  lastPositions_[pointer_id] = position;
  for (auto& [key, press] : presses_) {
    // One pointer can hold several buttons, and each has its own press to move.
    if (key.first == pointer_id && press.data.position != position) Move(press, position);
  }
}

void UiEventSystem::PointerUp(const Vec2& position, PointerButton button, int pointer_id) {
  auto it = presses_.find({pointer_id, button});
  if (it == presses_.end()) return;
  Press press = it->second;
  presses_.erase(it);
  press.data.pressHit = press.hit.get();
  if (press.data.position != position) Move(press, position);
  press.data.delta = Vec2(0.0f);
  // The release goes to the first release handler at or above what the press hit,
  // wherever the pointer is now.
  if (auto* h = dynamic_cast<IPointerUpHandler*>(FindHandler<IPointerUpHandler>(press.data.pressHit))) {
    h->OnPointerUp(press.data);
  }
  if (press.clickEligible && press.clickHandler) {
    Component* over = FindHandler<IPointerClickHandler>(Raycast(position));
    if (over == press.clickHandler.get()) {
      const TextInput* before = focused_.get();
      if (auto* h = dynamic_cast<IPointerClickHandler*>(over)) h->OnPointerClick(press.data);
      // A click that handed the focus to a field ("Change name") leaves it there.
      if (focused_.get() == before) UpdateFocus(over);
    }
  }
  if (press.dragging) {
    if (auto* h = dynamic_cast<IEndDragHandler*>(press.dragHandler.get())) h->OnEndDrag(press.data);
  }
}

void UiEventSystem::UpdateFocus(Component* click_handler) {
  auto* input = dynamic_cast<TextInput*>(click_handler);
  if (TextInput* old = focused_.get(); old != nullptr && old != input) old->Blur();
  focused_ = (input != nullptr && input->Focused()) ? input : nullptr;
}

TextInput* UiEventSystem::FocusedInput() const {
  TextInput* t = focused_.get();
  // A field can drop its focus by itself, as Submit() does, so the stored reference alone is not
  // enough.
  return (t != nullptr && t->Focused()) ? t : nullptr;
}

bool UiEventSystem::Focus(TextInput& input) {
  if (TextInput* old = focused_.get(); old != nullptr && old != &input) old->Blur();
  if (!input.Focus()) return false;
  focused_ = &input;
  return true;
}

void UiEventSystem::Process(IInput& input) {
  const Vec2 mouse = input.PointerPosition();
  const std::vector<TouchPoint> touches = input.Touches();
  // The mouse; with fingers down the pointer follows the first finger, which is a touch.
  if (touches.empty() && lastTouches_.empty()) {
    if (lastMouse_ && mouse != *lastMouse_) PointerMove(mouse);
    for (PointerButton b : {PointerButton::Left, PointerButton::Right, PointerButton::Middle}) {
      if (input.GetMouseButtonDown(ToMouse(b))) PointerDown(mouse, b);
      if (input.GetMouseButtonUp(ToMouse(b))) PointerUp(mouse, b);
    }
  }
  lastMouse_ = mouse;
  std::map<int, Vec2> now;
  for (const TouchPoint& t : touches) now[t.id] = t.position;
  for (const auto& [id, pos] : lastTouches_) {
    if (!now.contains(id)) PointerUp(pos, PointerButton::Left, id);
  }
  for (const auto& [id, pos] : now) {
    auto before = lastTouches_.find(id);
    if (before == lastTouches_.end()) {
      PointerDown(pos, PointerButton::Left, id);
    } else if (before->second != pos) {
      PointerMove(pos, id);
    }
  }
  lastTouches_ = std::move(now);

  // In order: a frame may hold "ab", Left, "c" (typed fast, or a key held to repeat).
  for (const EditEvent& edit : input.Edits()) {
    TextInput* field = FocusedInput();
    if (field == nullptr) break;
    field->Apply(edit, input);
  }
}

}  // namespace gb
