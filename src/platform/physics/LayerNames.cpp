/*
 * Stores one name per layer in an array indexed by layer number and finds a layer by a linear
 * scan; Set keeps non-empty names unique, so the scan has one answer.
 */
#include "platform/physics/LayerNames.h"

namespace gb {

LayerNames::LayerNames() { names_[LayerMask::kDefault] = "Default"; }

LayerNames::LayerNames(std::initializer_list<std::pair<int, std::string_view>> names) : LayerNames() {
  for (const auto& [layer, name] : names) Set(layer, name);
}

bool LayerNames::Set(int layer, std::string_view name) {
  if (layer < 0 || layer >= LayerMask::kMaxLayers || name.empty()) return false;
  const int holder = Layer(name);
  // Giving a layer the name it already has passes, as the holder is the layer itself.
  if (holder >= 0 && holder != layer) return false;
  names_[static_cast<std::size_t>(layer)] = std::string(name);
  return true;
}

int LayerNames::Layer(std::string_view name) const {
  if (name.empty()) return -1;
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == name) return static_cast<int>(i);
  }
  return -1;
}

std::string_view LayerNames::Name(int layer) const {
  if (layer < 0 || layer >= LayerMask::kMaxLayers) return {};
  return names_[static_cast<std::size_t>(layer)];
}

}  // namespace gb
