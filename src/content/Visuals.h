#pragma once
// Visuals: the look of the game's objects, from a few shared procedural meshes and
// materials (so every kind draws as one instanced batch). Each Add* call puts the parts
// as child objects under `parent` (named "Visual..."), so the look moves, hides and dies
// with the object it belongs to. A per-client service (client.Get<Visuals>()); its
// characters wear the game's skins, the palette's materials that CharacterLook registers.
// The parts are the platform's (meshes from Shapes, MeshRenderer, Material); the looks
// and their names are the game's, so they live here.
//
// Sizes follow the game's scale: a character is 1.8 tall with a radius of 0.4, standing on
// its object's origin and facing its forward (+z).
#include <memory>
#include <string>

#include "common/ConstData.h"
#include "common/MathTypes.h"

namespace gb {

class Client;
class GameObject;
class Mesh;
struct Material;

class Visuals {
 public:
  // One group a line, named by its comment (clang-format would put one look to a line).
  // clang-format off
  enum class Look {
    Floor, Corridor, Wall, Prop, Danger, Gas,                    // level geometry (tinted with its own colour)
    HandGun, Rifle, Shotgun, GrenadeLauncher, CircleGun, Laser,  // guns
    AmmoBox, FirstAid, WeaponPickup,                             // pickups
    Bullet, Grenade, MonsterShot,                                // projectiles
    DeathBurst, HitSpark, MuzzleFlash, Impact, Explosion,        // effects
    Count
  };
  // clang-format on

  explicit Visuals(Client& client);

  // A box of `size` centred on the parent's origin.
  GameObject& AddBox(GameObject& parent, Look look, const Vec3& size, const Vec4& tint = Vec4(1.0f));
  // A character: a capsule body in the skin's colour, with a visor that shows its facing.
  GameObject& AddCharacter(GameObject& parent, int skin);
  GameObject& AddMonster(GameObject& parent);
  // A gun of one of the gun looks, its muzzle along +z.
  GameObject& AddGun(GameObject& parent, Look look);
  // A pickup lying on the floor (AmmoBox, FirstAid, or a weapon look on a glowing disc).
  GameObject& AddPickup(GameObject& parent, Look look);
  GameObject& AddProjectile(GameObject& parent, Look look);
  GameObject& AddEffect(GameObject& parent, Look look);

  // The two kinds of material the looks are made of (unnamed): a lit surface of one colour,
  // and an unlit one that glows with `emission` times its colour, so it keeps that colour in
  // the dark corners of a room (blended when `transparent`).
  static Material Surface(const Vec4& colour);
  static Material Glow(const Vec4& colour, float emission, bool transparent = false);

  std::shared_ptr<Material> MaterialFor(Look look) const;
  // The material of a skin id; ids outside 1..ConstData::SkinCount wrap onto them.
  std::shared_ptr<Material> Skin(int skin) const;

 private:
  GameObject& Part(GameObject& parent, const char* name, const std::shared_ptr<Mesh>& mesh,
                   const std::shared_ptr<Material>& material, const Vec3& position, const Vec3& scale,
                   const Vec4& tint = Vec4(1.0f), bool shadows = true);

  Client& client_;
  std::shared_ptr<Mesh> box_, capsule_, sphere_, cone_, cylinder_;
  std::shared_ptr<Material> looks_[static_cast<int>(Look::Count)];
  std::shared_ptr<Material> skins_[ConstData::SkinCount];
  std::shared_ptr<Material> body_, visor_, metal_, eye_;
};

}  // namespace gb
