#pragma once
// GameUILeftBottomPanel: carries the place of the on-screen movement stick.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class GameObject;

class GameUILeftBottomPanel : public Component {
 public:
  Ref<GameObject> moveStick;
};

}  // namespace gb
