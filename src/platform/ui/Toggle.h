#pragma once
// Toggle: an on/off control, optionally in an exclusive ToggleGroup. onValueChanged is
// raised with the new value each time it changes (not when it is set to what it is).
// A click flips it; inside a group without allowSwitchOff a click on the toggle that is
// on leaves it on.
#include "common/Event.h"
#include "common/MathTypes.h"
#include "platform/engine/Ref.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"

namespace gb {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
 public:
  Event<bool> onValueChanged;
  Vec4 color{0.22f, 0.26f, 0.34f, 0.92f};
  Vec4 onColor{0.95f, 0.75f, 0.25f, 1.0f};

  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }

  ToggleGroup* Group() const { return group_.get(); }
  void SetGroup(ToggleGroup* group);

  // False (nothing changes) when the toggle is not interactable.
  bool Click();
  void OnPointerClick(const PointerEventData& event) override;

  void OnDestroy() override;

 private:
  friend class ToggleGroup;
  void Set(bool on, bool notify);

  bool isOn_ = false;
  Ref<ToggleGroup> group_;
};

}  // namespace gb
