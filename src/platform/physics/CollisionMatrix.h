#pragma once
// Which layers meet: a symmetric 32 x 32 table. Colliders of two layers that do not meet
// neither block each other nor raise trigger or collision callbacks. Queries (sweeps,
// overlaps) do not use the table; they take a layer mask of their own.
//
// Configuration (TOML, "Physics/Layers" under assets/), layers by their names in the
// client's LayerNames:
//   [collides]
//   Pickup = ["Default", "Walker"]
// A layer listed under [collides] meets only the layers in its list; a pair meets when
// neither side's list leaves the other out. Layers not listed meet every layer.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/physics/LayerNames.h"
#include "platform/physics/Layers.h"

namespace gb {

class CollisionMatrix {
 public:
  CollisionMatrix();

  bool Collides(int a, int b) const;
  // The layers that `layer` meets.
  LayerBits MaskOf(int layer) const;
  void Set(int a, int b, bool collide);
  void SetAll(bool collide);

  // Reads the configuration above into this matrix (starting from "all meet"), each
  // layer looked up in `names`. On an error (a name `names` lacks among them) the matrix
  // is left unchanged and the message names `source` and the entry.
  std::optional<std::string> LoadToml(std::string_view text, std::string_view source, const LayerNames& names);

 private:
  std::array<LayerBits, LayerMask::kMaxLayers> rows_{};
};

}  // namespace gb
