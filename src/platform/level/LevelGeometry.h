#pragma once
// LevelGeometry: what a piece of level geometry looks like, for whoever draws the level:
// an axis-aligned box (in the object's local space, centred on the object) of one kind
// with its colour. Floors, walls and props also carry a static BoxCollider of that size.
#include <string_view>

#include "common/MathTypes.h"
#include "platform/engine/Component.h"

namespace gb {

class LevelGeometry : public Component {
 public:
  enum class Kind { Floor, Corridor, Wall, Prop, Danger, Gas };
  Kind kind = Kind::Floor;
  Vec3 size{1.0f};
  Vec4 colour{1.0f};

  static std::string_view KindName(Kind kind);
};

}  // namespace gb
