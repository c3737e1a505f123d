#pragma once
// AudioListener: put on the object where the game is heard (the local character). While
// it is active and enabled it is the client's listener.
#include "platform/engine/Component.h"

namespace gb {

class AudioListener : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace gb
