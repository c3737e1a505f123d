/*
 * Keeps a toggle and its group in step. A toggle changes its own flag, then asks the group to
 * switch the others off, and raises its own event last. The group holds references to its members
 * and skips those that have gone null.
 */
#include "platform/ui/Toggle.h"

#include <algorithm>

#include "platform/ui/ToggleGroup.h"

namespace gb {

void Toggle::SetGroup(ToggleGroup* group) {
  if (ToggleGroup* old = group_.get()) old->Unregister(*this);
  group_ = group;
  if (group == nullptr) return;
  group->Register(*this);
  // A toggle that joins while on takes over, and the others report their change.
  if (isOn_) group->NotifyToggleOn(*this, true);
}

void Toggle::Set(bool on, bool notify) {
  if (on == isOn_) return;
  ToggleGroup* group = group_.get();
  if (!on && group != nullptr && !group->allowSwitchOff) {
    // The last toggle that is on in a group stays on.
    const auto on_now = group->ActiveToggles();
    if (on_now.size() == 1 && on_now.front() == this) return;
  }
  isOn_ = on;
  // The flag is already set here, so handlers of the other toggles see the new one on. A silent
  // change silences them too.
  if (on && group != nullptr) group->NotifyToggleOn(*this, notify);
  if (notify) onValueChanged.Raise(isOn_);
}

bool Toggle::Click() {
  if (!IsInteractable()) return false;
  SetIsOn(!isOn_);
  return true;
}

void Toggle::OnPointerClick(const PointerEventData& event) {
  if (event.button == PointerButton::Left) Click();
}

void Toggle::OnDestroy() {
  if (ToggleGroup* group = group_.get()) group->Unregister(*this);
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

std::vector<Toggle*> ToggleGroup::Toggles() const {
  std::vector<Toggle*> out;
  for (const auto& t : toggles_) {
    if (Toggle* toggle = t.get()) out.push_back(toggle);
  }
  return out;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
  std::vector<Toggle*> out;
  for (Toggle* t : Toggles()) {
    if (t->IsOn()) out.push_back(t);
  }
  return out;
}

void ToggleGroup::Register(Toggle& toggle) {
  if (std::find(toggles_.begin(), toggles_.end(), &toggle) == toggles_.end()) toggles_.emplace_back(&toggle);
}

void ToggleGroup::Unregister(Toggle& toggle) {
  // Clears out null references on the same pass.
  std::erase_if(toggles_, [&](const Ref<Toggle>& t) { return !t || t.get() == &toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
  // Toggles() returns a copy of the list, so handlers that register or unregister toggles do not
  // disturb this loop.
  for (Toggle* other : Toggles()) {
    if (other == &toggle || !other->isOn_) continue;
    // Written directly, bypassing the group logic in Set().
    other->isOn_ = false;
    if (notify) other->onValueChanged.Raise(false);
  }
}

}  // namespace gb
