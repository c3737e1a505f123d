#pragma once
// The look of the local player's picture after its death: grey, dark and red at the
// edges. The game room's controller swaps it onto the player camera's post-processing.
#include <memory>

#include "platform/render/PostProcessProfile.h"

namespace gb {

class DeathLook {
 public:
  // A new profile named "Death".
  static std::shared_ptr<PostProcessProfile> Make();
};

}  // namespace gb
