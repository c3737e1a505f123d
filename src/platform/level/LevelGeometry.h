#pragma once
// LevelGeometry: what a piece of level geometry is: an axis-aligned box of one kind, its
// world size and colour. Its object is scaled to that size and carries a MeshRenderer
// with a shared unit box; floors, walls and props also a static unit BoxCollider (which
// the scale makes as large as the piece).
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
