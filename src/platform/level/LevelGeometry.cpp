/*
 * Gives each kind of level geometry its lower-case name, and an empty text for a value outside the
 * enum.
 */
#include "platform/level/LevelGeometry.h"

namespace gb {

std::string_view LevelGeometry::KindName(Kind kind) {
  switch (kind) {
    case Kind::Floor: return "floor";
    case Kind::Corridor: return "corridor";
    case Kind::Wall: return "wall";
    case Kind::Prop: return "prop";
    case Kind::Danger: return "danger";
    case Kind::Gas: return "gas";
  }
  return "";
}

}  // namespace gb
