#pragma once
// The physics layers the level builder puts its pieces on. The game numbers its layers
// (what meets what, what a shot or a query looks for), so whoever generates a level
// fills this in; left as it is, every piece is on the Default layer.
#include "platform/physics/Layers.h"

namespace gb {

struct LevelPieceLayers {
  int floor = LayerMask::kDefault;   // room and corridor floors (solid)
  int wall = LayerMask::kDefault;    // room and corridor walls (solid)
  int prop = LayerMask::kDefault;    // a piece's props (solid)
  int effect = LayerMask::kDefault;  // warning objects and gas effects (no collider)
  int room = LayerMask::kDefault;    // each room's root and its volume (a trigger)
};

}  // namespace gb
