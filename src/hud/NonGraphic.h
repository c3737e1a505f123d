#pragma once
// NonGraphic: a HUD element that draws nothing and is never rebuilt but still catches
// pointer presses: the HUD's background, where a press fires, is one.
#include "platform/ui/RaycastArea.h"

namespace gb {

class NonGraphic : public RaycastArea {};

}  // namespace gb
