#pragma once
// Button: raises onClick when it is clicked with the primary pointer button while it is
// interactable. Click() is the same click for tests and for keyboard shortcuts.
#include "common/Event.h"
#include "common/MathTypes.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"

namespace gb {

class Button : public Selectable, public IPointerClickHandler {
 public:
  Event<> onClick;
  Vec4 color{0.22f, 0.26f, 0.34f, 0.92f};

  // False (and nothing raised) when the button is not interactable.
  bool Click();
  void OnPointerClick(const PointerEventData& event) override;
};

}  // namespace gb
