#pragma once
// Selectable: the base of the controls (button, toggle, slider, text input). A control
// reacts to the pointer and to its test helpers only while IsInteractable(): its own
// interactable flag is on, it is active and enabled, and no InteractionGroup above it
// switches interaction off. Controls are pointer targets over their RectTransform even
// without a graphic, and they take the presses made on them (interactable or not), so a
// press on a control never reaches a handler on the panel behind it.
#include "platform/engine/Component.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace gb {

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable) { interactable_ = interactable; }
  bool IsInteractable() const;

  RectTransform* rectTransform() const;

  // Held down by the primary button (the drawer shows it pressed).
  bool Pressed() const { return pressed_; }
  void OnPointerDown(const PointerEventData& event) override;
  void OnPointerUp(const PointerEventData& event) override;

 private:
  bool interactable_ = true;
  bool pressed_ = false;
};

}  // namespace gb
