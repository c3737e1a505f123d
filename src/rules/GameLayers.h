#pragma once
// The game's physics layers: their numbers, for code that puts objects on them or builds
// masks from them, and their names, which the collision matrix's configuration
// (assets/Physics/Layers.toml) and the tools use. Every client gets the names before its
// first scene (Name), so that its physics worlds can read the configuration.
#include <string_view>

#include "platform/physics/LayerNames.h"
#include "platform/physics/Layers.h"

namespace gb {

class Client;

namespace layers {
inline constexpr int kDefault = LayerMask::kDefault;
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

class GameLayers {
 public:
  // The names of the layers above, as the configuration spells them.
  static const LayerNames& Names();
  // Gives `client` the game's layer names (again is harmless). Call it before the
  // client's first scene: a physics world reads its matrix when it is made.
  static void Name(Client& client);
};

}  // namespace gb
