#pragma once
// WeaponVisuals: the look of every weapon and supply, by id, for the gun in a character's
// hand and for the pickup lying on the floor. Each weapon has its own silhouette and one
// strong accent colour, chosen to be told apart from a top-down camera about 18 units up:
//   1 hand gun         short grey pistol, yellow sight
//   2 rifle            long brown rifle with stock and magazine, orange scope
//   3 shotgun          wide double barrel with a red pump
//   4 grenade launcher fat grey tube on a drum, lavender band
//   5 circle gun       blue body inside a flat cyan halo
//   6 laser gun        slim white emitter with magenta fins and a glowing tip
// Supplies: the first-aid kit is a white box with a red cross, the ammunition box a wooden
// crate with brass rounds on its lid.
//
// A per-client service (client.Get<WeaponVisuals>()): the meshes and materials are made
// once per client and shared, so each part draws in one instanced batch. Parts become
// child objects named "Visual..." of the object given, and live and die with it.
// Guns are built with the grip at the origin and the muzzle along +z (Muzzle()).
#include <memory>

#include "common/MathTypes.h"

namespace gb {

class Client;
class GameObject;
class Mesh;
struct Material;

class WeaponVisuals {
 public:
  static constexpr int kFirstWeapon = 1;
  static constexpr int kLastWeapon = 6;

  explicit WeaponVisuals(Client& client);
  static WeaponVisuals& Of(Client& client);

  // The gun of `weapon_id` under `parent`; unknown ids get the hand gun. Returns the
  // object that holds the parts.
  GameObject& AddGun(GameObject& parent, int weapon_id);
  // Where the gun's shots leave it, in the gun's own space.
  static Vec3 Muzzle(int weapon_id);
  // The weapon's accent colour (its pickup disc, its icon tint).
  static Vec4 Accent(int weapon_id);

  // A pickup: a glowing disc in the weapon's colour on `floor` (weapons only) and the
  // object itself under `bobbing`, which the item moves up and down. `item_id` is a
  // weapon id or FirstAid (1101) / AmmoBox (1201); anything else shows a plain crate.
  void AddPickup(GameObject& floor, GameObject& bobbing, int item_id);
  // A small glowing ball in the weapon's colour where its beam meets something.
  GameObject& AddSpark(GameObject& parent, int weapon_id);

 private:
  enum class Shape { Box, BarrelZ, Sphere, ConeZ, Ring, Disc };
  enum class Paint { Body, Accent, Metal, Glow };
  struct PartShape {
    const char* name;
    Shape shape;
    Paint paint;
    Vec3 position;
    Vec3 size;  // full size; barrels and cones: (diameter, diameter, length); discs stand on y = 0
  };

  GameObject& AddParts(GameObject& parent, int weapon_id, const PartShape* parts, int count);
  GameObject& AddPart(GameObject& parent, const PartShape& part, const std::shared_ptr<Material>& material,
                      bool shadows);
  std::shared_ptr<Material> PaintOf(int weapon_id, Paint paint) const;

  static constexpr int kSlots = kLastWeapon + 1;
  std::shared_ptr<Mesh> box_, cylinder_, sphere_, cone_, ring_;
  std::shared_ptr<Material> body_[kSlots], accent_[kSlots], glow_[kSlots], disc_[kSlots];
  std::shared_ptr<Material> metal_, kitWhite_, kitRed_, crate_, brass_;
};

}  // namespace gb
