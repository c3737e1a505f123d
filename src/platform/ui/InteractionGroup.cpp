/*
 * Answers each question by walking from an object up through its parents and combining the enabled
 * groups met on the way. The two permissions end at the first group that refuses, while alpha is
 * multiplied through.
 */
#include "platform/ui/InteractionGroup.h"

#include "platform/engine/GameObject.h"

namespace gb {
namespace {

// When fn returns false the walk ends at once. ignoreParentGroups is gentler: the other groups on
// the same object still count, and only the climb to the parent is dropped.
template <class Fn>
void ForEachGroup(const GameObject& object, Fn&& fn) {
  for (const Transform* t = &object.transform(); t != nullptr; t = t->Parent()) {
    bool stop = false;
    // Walked in place (no list is made): every element drawn or hit asks this each frame.
    for (const auto& component : t->gameObject().Components()) {
      auto* group = dynamic_cast<InteractionGroup*>(component.get());
      if (group == nullptr || group->IsDestroyed() || !group->Enabled()) continue;
      if (!fn(*group)) return;
      stop = stop || group->ignoreParentGroups;
    }
    if (stop) return;
  }
}

}  // namespace

bool InteractionGroup::AllowsInteraction(const GameObject& object) {
  bool allowed = true;
  ForEachGroup(object, [&](const InteractionGroup& g) { return allowed = g.interactable; });
  return allowed;
}

bool InteractionGroup::AllowsRaycasts(const GameObject& object) {
  bool allowed = true;
  ForEachGroup(object, [&](const InteractionGroup& g) { return allowed = g.blocksRaycasts; });
  return allowed;
}

float InteractionGroup::Alpha(const GameObject& object) {
  float alpha = 1.0f;
  ForEachGroup(object, [&](const InteractionGroup& g) {
    // Going on lets nested fades combine: 0.5 inside 0.5 gives 0.25.
    alpha *= g.alpha;
    return true;
  });
  return alpha;
}

}  // namespace gb
