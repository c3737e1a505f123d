#pragma once
// InteractionGroup: switches a whole subtree of UI elements at once. With interactable off,
// every control below it is non-interactive; with blocksRaycasts off, nothing below it is
// hit by the pointer; alpha fades the drawing of everything below it. Groups nest: a
// control is interactive only when every group above it (up to one with
// ignoreParentGroups) allows it.
#include "platform/engine/Component.h"

namespace gb {

class GameObject;

class InteractionGroup : public Component {
 public:
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
  float alpha = 1.0f;

  // What the enabled groups at and above `object` allow.
  static bool AllowsInteraction(const GameObject& object);
  static bool AllowsRaycasts(const GameObject& object);
  static float Alpha(const GameObject& object);
};

}  // namespace gb
