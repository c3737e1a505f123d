#pragma once
// ToggleGroup: makes its toggles exclusive. Turning one on turns every other one off first
// (each raising its own onValueChanged(false)), then the new one raises (true). Without
// allowSwitchOff the last toggle that is on cannot be turned off.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class Toggle;

class ToggleGroup : public Component {
 public:
  bool allowSwitchOff = false;

  bool AnyTogglesOn() const;
  std::vector<Toggle*> ActiveToggles() const;
  std::vector<Toggle*> Toggles() const;

 private:
  friend class Toggle;
  void Register(Toggle& toggle);
  void Unregister(Toggle& toggle);
  void NotifyToggleOn(Toggle& toggle, bool notify);

  std::vector<Ref<Toggle>> toggles_;
};

}  // namespace gb
