#include "platform/ui/Selectable.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/InteractionGroup.h"

namespace gb {

bool Selectable::IsInteractable() const {
  return interactable_ && IsActiveAndEnabled() && InteractionGroup::AllowsInteraction(gameObject());
}

RectTransform* Selectable::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

}  // namespace gb
