#pragma once
// The names of a client's physics layers, for what reads layers by name (the collision
// matrix's configuration, tools). The platform names layer 0 alone ("Default"); the game
// names the rest and puts its table on each client before the client's first scene makes
// a physics world (client.Get<LayerNames>(), a per-client service, so clients of
// different tables can share a process).
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/physics/Layers.h"

namespace gb {

class LayerNames {
 public:
  // Knows "Default" (0) only.
  LayerNames();
  // "Default" plus the given (layer, name) pairs; each pair goes through Set.
  LayerNames(std::initializer_list<std::pair<int, std::string_view>> names);

  // Names `layer`. False, and nothing changes, for a layer outside 0..31, an empty name,
  // or a name another layer already has: one name must mean one layer.
  bool Set(int layer, std::string_view name);
  // The layer of a name (exact spelling), or -1 for a name that is not a layer.
  int Layer(std::string_view name) const;
  // The name of a layer, or "" for a number that has none.
  std::string_view Name(int layer) const;

 private:
  std::array<std::string, LayerMask::kMaxLayers> names_;
};

}  // namespace gb
