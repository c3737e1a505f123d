#pragma once
// Selectable: the base of the controls (button, toggle, slider, text input). A control
// reacts to the pointer and to its test helpers only while IsInteractable(): its own
// interactable flag is on, it is active and enabled, and no InteractionGroup above it
// switches interaction off. Controls are pointer targets over their RectTransform even
// without a graphic.
#include "platform/engine/Component.h"
#include "platform/ui/RectTransform.h"

namespace gb {

class Selectable : public Component {
 public:
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable) { interactable_ = interactable; }
  bool IsInteractable() const;

  RectTransform* rectTransform() const;

 private:
  bool interactable_ = true;
};

}  // namespace gb
