#pragma once
// Material: how a surface looks: a base colour, an emission that glows regardless of the
// light (effects, markers, shots), and whether it is lit and whether it blends.
// Materials are shared by pointer; renderers that share mesh and material batch together.
// MaterialLibrary is the per-client table of named materials ("Folder/Name", as the game
// registers them).
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "common/MathTypes.h"

namespace gb {

struct Material {
  std::string name;
  Vec4 color{1.0f};
  Vec3 emission{0.0f};
  bool lit = true;
  // Alpha-blended and drawn after the opaque objects, without writing depth.
  bool transparent = false;
  // Scrolls the texture coordinates' u at this speed (the ring's stripes).
  float scrollSpeed = 0.0f;
  // Draws stripes along u (one per unit); 0 for a plain surface.
  float stripes = 0.0f;
  // A translucent volume's shell (haze, smoke; `transparent` too): drawn after the other
  // blended surfaces by a plain program (colour, glow and fog per vertex, no light), and
  // only its faces towards the camera, so each of its pixels is blended once.
  bool volume = false;
  // For a volume: how far its opacity rolls in slow waves across the world (0 not at all,
  // 1 from clear to twice its alpha). The waves are made per vertex: the mesh's grid gives
  // their detail.
  float billow = 0.0f;
};

class MaterialLibrary {
 public:
  // Replaces a material of the same path and returns it.
  std::shared_ptr<Material> Register(std::string path, Material material);
  // Null (and a warning) when there is none.
  std::shared_ptr<Material> Load(std::string_view path) const;
  bool Has(std::string_view path) const;

 private:
  std::map<std::string, std::shared_ptr<Material>, std::less<>> materials_;
};

}  // namespace gb
