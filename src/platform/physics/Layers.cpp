/*
 * Translates between layer names and numbers through one small table searched from the front, and
 * folds a list of names into a mask.
 */
#include "platform/physics/Layers.h"

#include <array>

namespace gb {
namespace {
// Index = layer number; must match the constants in Layers.h.
constexpr std::array<std::string_view, 9> kNames{"Default", "Player", "PlayerRolling", "Monster",   "Wall",
                                                 "Prop",    "Item",   "RoomTile",      "Projectile"};
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<int>(i);
  }
  return -1;
}

std::string_view LayerMask::LayerToName(int layer) {
  if (layer < 0 || static_cast<std::size_t>(layer) >= kNames.size()) return {};
  return kNames[static_cast<std::size_t>(layer)];
}

LayerBits LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  LayerBits bits = 0;
  // An unknown name becomes -1, which Bit turns into 0. "Player" and "Monster" together give 2 | 8
  // = 10.
  for (std::string_view n : names) bits |= Bit(NameToLayer(n));
  return bits;
}

}  // namespace gb
