/*
 * Answers a component's lookups through its owner object and turns enabling or disabling into
 * calls on the scene.
 */
#include "platform/engine/Component.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace gb {

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }
Client& Component::client() const { return owner_->scene().client(); }

bool Component::IsActiveAndEnabled() const { return enabled_ && !destroyed_ && owner_->ActiveInHierarchy(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Scene& s = owner_->scene();
  if (enabled) {
    // A component attached during an open build is left to the outermost scope's end, which wakes
    // it.
    if (owner_->ActiveInHierarchy() && !s.Building()) s.AwakeAndEnable(this);
  } else {
    s.DisableComponent(this);
  }
}

}  // namespace gb
