#pragma once
// Sprite: a named picture for images (icons, stick knobs). Pixels are made in code by
// whoever registers the sprite (the repository holds no binary assets); a sprite without
// pixels is drawn as its image's colour. SpriteLibrary is the per-client table that the
// game loads sprites from by the paths it registered them under.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/MathTypes.h"

namespace gb {

struct Sprite {
  std::string name;
  int width = 0;
  int height = 0;
  // width * height RGBA bytes, rows from the top; may be empty.
  std::vector<std::uint8_t> rgba;

  Vec2 Size() const { return Vec2(static_cast<float>(width), static_cast<float>(height)); }
};

class SpriteLibrary {
 public:
  // Replaces a sprite of the same path. Refuses (false) pixel data of the wrong length.
  bool Register(std::string path, Sprite sprite);
  // Null (and a warning) when there is none.
  std::shared_ptr<const Sprite> Load(std::string_view path) const;
  bool Has(std::string_view path) const;

 private:
  std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> sprites_;
};

}  // namespace gb
