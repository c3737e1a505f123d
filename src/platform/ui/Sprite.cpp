/*
 * Stores sprites by path as shared constant objects, checking the pixel length on entry.
 */
#include "platform/ui/Sprite.h"

#include "common/Log.h"

namespace gb {

bool SpriteLibrary::Register(std::string path, Sprite sprite) {
  // Widened before multiplying, so large sizes do not overflow int; a 2x2 sprite needs 16 bytes.
  const std::size_t expected = static_cast<std::size_t>(sprite.width) * static_cast<std::size_t>(sprite.height) * 4;
  if (sprite.width < 0 || sprite.height < 0 || (!sprite.rgba.empty() && sprite.rgba.size() != expected)) {
    log::Warning("Sprite {} refused: {}x{} with {} bytes of pixels", path, sprite.width, sprite.height,
                 sprite.rgba.size());
    return false;
  }
  // Must come before the next line, which moves `path` away.
  if (sprite.name.empty()) sprite.name = path;
  // Replacing an entry leaves earlier holders with the old sprite.
  sprites_[std::move(path)] = std::make_shared<const Sprite>(std::move(sprite));
  return true;
}

std::shared_ptr<const Sprite> SpriteLibrary::Load(std::string_view path) const {
  auto it = sprites_.find(path);
  if (it == sprites_.end()) {
    log::Warning("Sprite not found: {}", path);
    return nullptr;
  }
  return it->second;
}

bool SpriteLibrary::Has(std::string_view path) const { return sprites_.find(path) != sprites_.end(); }

}  // namespace gb
