#pragma once
// Physics layers and layer masks. A layer is a number 0..31 carried by every GameObject
// (GameObject::Layer); a mask has bit n set for layer n. The platform gives meaning to
// layer 0 alone ("Default", where an object starts); the game numbers and names the
// others (LayerNames, per client), and which layers meet is the per-scene
// CollisionMatrix, read from configuration.
#include <cstdint>
#include <initializer_list>

namespace gb {

using LayerBits = std::uint32_t;

class LayerMask {
 public:
  static constexpr int kMaxLayers = 32;
  static constexpr int kDefault = 0;
  static constexpr LayerBits kEverything = 0xFFFFFFFFu;
  static constexpr LayerBits kNothing = 0u;

  static constexpr LayerBits Bit(int layer) {
    return layer >= 0 && layer < kMaxLayers ? (1u << static_cast<unsigned>(layer)) : 0u;
  }
  // Bits of the given layers; numbers outside 0..31 add nothing.
  static constexpr LayerBits Of(std::initializer_list<int> layers) {
    LayerBits bits = 0;
    for (int layer : layers) bits |= Bit(layer);
    return bits;
  }
  static constexpr bool Contains(LayerBits mask, int layer) { return (mask & Bit(layer)) != 0; }
};

}  // namespace gb
