#pragma once
// Pointer events of the UI. The UiEventSystem finds the element under the pointer and
// delivers each event to the first component that handles it on that element's object or
// on one of its parents (so a handler on a panel receives presses on its children):
//   OnPointerDown    a button went down over the element;
//   OnPointerUp      that button went up (sent to the object that got the down, wherever
//                    the pointer is now);
//   OnPointerClick   down and up on the same handler;
//   OnBeginDrag / OnDrag / OnEndDrag   the pointer moved while the button was held (drag
//                    events go to the drag handler found at the press).
// Positions are screen pixels, origin bottom-left. Touches are pointers with their own ids.
#include "common/MathTypes.h"

namespace gb {

class GameObject;

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

// Pointer ids: the mouse is 0 (each of its buttons a separate press), touches 1 and up.
inline constexpr int kMousePointerId = 0;

struct PointerEventData {
  int pointerId = kMousePointerId;
  PointerButton button = PointerButton::Left;
  Vec2 position{0.0f};
  Vec2 pressPosition{0.0f};
  Vec2 delta{0.0f};
  // The object under the pointer when the button went down (the raycast hit).
  GameObject* pressHit = nullptr;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& event) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& event) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& event) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& event) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& event) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& event) = 0;
};

}  // namespace gb
