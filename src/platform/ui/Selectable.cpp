/*
 * Holds the pressed state and the test for whether a control may react.
 */
#include "platform/ui/Selectable.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/InteractionGroup.h"

namespace gb {

bool Selectable::IsInteractable() const {
  return interactable_ && IsActiveAndEnabled() && InteractionGroup::AllowsInteraction(gameObject());
}

void Selectable::OnPointerDown(const PointerEventData& event) {
  if (event.button == PointerButton::Left && IsInteractable()) pressed_ = true;
}

// Does not ask IsInteractable(), so a control switched off while held still loses its pressed
// state on release.
void Selectable::OnPointerUp(const PointerEventData& event) {
  if (event.button == PointerButton::Left) pressed_ = false;
}

RectTransform* Selectable::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

}  // namespace gb
