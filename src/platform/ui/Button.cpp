/*
 * Pointer clicks and direct calls share Click(), so both meet the same interactable check.
 */
#include "platform/ui/Button.h"

namespace gb {

bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick.Raise();
  return true;
}

void Button::OnPointerClick(const PointerEventData& event) {
  if (event.button == PointerButton::Left) Click();
}

}  // namespace gb
