/*
 * Keeps materials by path and hands out shared pointers, so a change made through one pointer
 * shows for all holders of that material.
 */
#include "platform/render/Material.h"

#include "common/Log.h"

namespace gb {

std::shared_ptr<Material> MaterialLibrary::Register(std::string path, Material material) {
  if (material.name.empty()) material.name = path;
  auto shared = std::make_shared<Material>(std::move(material));
  // Replacing swaps only the table's pointer; whoever holds the earlier material keeps it.
  materials_[std::move(path)] = shared;
  return shared;
}

std::shared_ptr<Material> MaterialLibrary::Load(std::string_view path) const {
  auto it = materials_.find(path);
  if (it == materials_.end()) {
    log::Warning("Material not found: {}", path);
    return nullptr;
  }
  return it->second;
}

bool MaterialLibrary::Has(std::string_view path) const { return materials_.find(path) != materials_.end(); }

}  // namespace gb
