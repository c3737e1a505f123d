#pragma once
// The game's named physics layers and layer masks. A layer is a number 0..31 carried by
// every GameObject (GameObject::Layer); a mask has bit n set for layer n. The names are
// fixed here so that game code can look them up without a scene; which layers meet is
// the per-scene CollisionMatrix, read from configuration.
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace gb {

using LayerBits = std::uint32_t;

class LayerMask {
 public:
  static constexpr int kMaxLayers = 32;
  static constexpr LayerBits kEverything = 0xFFFFFFFFu;
  static constexpr LayerBits kNothing = 0u;

  // The layer number of a name ("Default" is 0), or -1 for a name that is not a layer.
  static int NameToLayer(std::string_view name);
  // The name of a layer, or "" for a number that has none.
  static std::string_view LayerToName(int layer);
  // Bits of the named layers; unknown names add nothing.
  static LayerBits GetMask(std::initializer_list<std::string_view> names);
  static constexpr LayerBits Bit(int layer) {
    return layer >= 0 && layer < kMaxLayers ? (1u << static_cast<unsigned>(layer)) : 0u;
  }
  static constexpr bool Contains(LayerBits mask, int layer) { return (mask & Bit(layer)) != 0; }
};

// Layer numbers of the game's named layers, for code that needs them as constants.
namespace layers {
inline constexpr int kDefault = 0;
inline constexpr int kPlayer = 1;
inline constexpr int kPlayerRolling = 2;
inline constexpr int kMonster = 3;
inline constexpr int kWall = 4;
inline constexpr int kProp = 5;
inline constexpr int kItem = 6;
inline constexpr int kRoomTile = 7;
// Flying shots (projectiles and grenades): they never meet each other, so pellets that
// leave a muzzle together do not end on one another.
inline constexpr int kProjectile = 8;
}  // namespace layers

}  // namespace gb
