/*
 * Turns weapon and supply ids into small groups of scene objects built from a few unit-sized
 * meshes and shared materials. The constructor makes the meshes and fills the per-weapon material
 * slots from kLooks. After that AddGun picks a parts list by id, AddParts makes a holder and finds
 * the material for each part, and AddPart creates the object itself. Pickups and sparks end in the
 * same AddPart, a weapon pickup by way of AddGun. LookIndex maps ids to slots throughout, with
 * slot 0 standing in for ids out of range.
 */
#include "content/WeaponVisuals.h"

#include <iterator>

#include "content/Visuals.h"

#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shapes.h"

namespace gb {
namespace {

// Ids of the supplies (Item::ItemID); kept here so content does not lean on game code.
constexpr int kFirstAidId = 1101;
constexpr int kAmmoBoxId = 1201;

struct WeaponLook {
  Vec4 body;
  Vec4 accent;
  float muzzle;  // z of the muzzle in the gun's space
};

// Index = weapon id; 0 is the fallback (the hand gun's look).
const WeaponLook kLooks[] = {
    {{0.62f, 0.63f, 0.66f, 1}, {1.00f, 0.85f, 0.10f, 1}, 0.30f},  // fallback
    {{0.62f, 0.63f, 0.66f, 1}, {1.00f, 0.85f, 0.10f, 1}, 0.30f},  // 1 hand gun
    {{0.42f, 0.30f, 0.18f, 1}, {1.00f, 0.50f, 0.05f, 1}, 0.95f},  // 2 rifle
    {{0.30f, 0.20f, 0.14f, 1}, {0.95f, 0.15f, 0.12f, 1}, 0.75f},  // 3 shotgun
    {{0.30f, 0.28f, 0.34f, 1}, {0.80f, 0.62f, 1.00f, 1}, 0.65f},  // 4 grenade launcher
    {{0.12f, 0.22f, 0.55f, 1}, {0.15f, 0.95f, 1.00f, 1}, 0.48f},  // 5 circle gun
    {{0.92f, 0.92f, 0.95f, 1}, {1.00f, 0.20f, 0.85f, 1}, 0.72f},  // 6 laser gun
};

// Guns are drawn a third wider and taller than life in the hand: at true size a rifle is a
// dark stick a few pixels wide from the play camera. Their length stays, so the muzzle
// (where shots start) stays where the weapon code and the monsters' reach expect it.
constexpr float kHandScale = 1.35f;
// On the floor a gun is shown twice its true size, its disc around it.
constexpr float kPickupScale = 2.0f;

// Ids 1 to 6 map to themselves and the rest, negatives included, to 0, so the result is a valid
// index into kLooks and the material arrays. AddPickup also reads 0 as "not a weapon".
int LookIndex(int weapon_id) {
  return weapon_id >= WeaponVisuals::kFirstWeapon && weapon_id <= WeaponVisuals::kLastWeapon ? weapon_id : 0;
}

}  // namespace

WeaponVisuals::WeaponVisuals(Client& /*client*/) {
  // The round meshes have a radius of 0.5, so they are one unit across and a part's full size can
  // serve directly as its scale.
  box_ = shapes::Box(Vec3(1.0f));
  cylinder_ = shapes::Cylinder(0.5f, 1.0f, 12);
  sphere_ = shapes::Sphere(0.5f, 10, 6);
  cone_ = shapes::Cone(0.5f, 1.0f, 8);
  ring_ = shapes::Ring(0.38f, 0.5f, 32);
  // Reads one kLooks row per slot, so raising kLastWeapon needs a new row too, or the loop runs
  // past the end of the table.
  for (int i = 0; i < kSlots; ++i) {
    const WeaponLook& look = kLooks[i];
    body_[i] = std::make_shared<Material>(Visuals::Surface(look.body));
    // Accents are unlit so they keep their colour in the dark corners of a room.
    accent_[i] = std::make_shared<Material>(Visuals::Glow(look.accent, 0.35f));
    glow_[i] = std::make_shared<Material>(Visuals::Glow(look.accent, 1.0f));
    // Keeps the accent's red, green and blue but replaces its alpha with 0.5.
    disc_[i] = std::make_shared<Material>(Visuals::Glow(Vec4(Vec3(look.accent), 0.5f), 0.6f, true));
  }
  metal_ = std::make_shared<Material>(Visuals::Surface(Vec4(0.16f, 0.16f, 0.18f, 1)));
  kitWhite_ = std::make_shared<Material>(Visuals::Surface(Vec4(0.96f, 0.96f, 0.96f, 1)));
  kitRed_ = std::make_shared<Material>(Visuals::Glow(Vec4(0.95f, 0.08f, 0.08f, 1), 0.6f));
  crate_ = std::make_shared<Material>(Visuals::Surface(Vec4(0.46f, 0.36f, 0.22f, 1)));
  brass_ = std::make_shared<Material>(Visuals::Glow(Vec4(0.95f, 0.75f, 0.25f, 1), 0.3f));
}

WeaponVisuals& WeaponVisuals::Of(Client& client) { return client.Get<WeaponVisuals>(); }

// Needs no correction for the hand scale, because AddParts leaves z at 1.
Vec3 WeaponVisuals::Muzzle(int weapon_id) { return Vec3(0.0f, 0.0f, kLooks[LookIndex(weapon_id)].muzzle); }

Vec4 WeaponVisuals::Accent(int weapon_id) { return kLooks[LookIndex(weapon_id)].accent; }

std::shared_ptr<Material> WeaponVisuals::PaintOf(int weapon_id, Paint paint) const {
  const int i = LookIndex(weapon_id);
  switch (paint) {
    case Paint::Body: return body_[i];
    case Paint::Accent: return accent_[i];
    case Paint::Glow: return glow_[i];
    // Metal is one material common to the weapons, so the id plays no part and the case falls out
    // to the return below.
    case Paint::Metal: break;
  }
  return metal_;
}

// Reads the part's name, shape, position and size but not its paint; the caller has already chosen
// the material.
GameObject& WeaponVisuals::AddPart(GameObject& parent, const PartShape& part, const std::shared_ptr<Material>& material,
                                   bool shadows) {
  GameObject* object = parent.scene().CreateObject(part.name, &parent.transform());
  object->SetLayer(parent.Layer());
  object->transform().SetLocalPosition(part.position);
  std::shared_ptr<Mesh> mesh = box_;
  Vec3 scale = part.size;
  switch (part.shape) {
    case Shape::Box: break;
    case Shape::Sphere: mesh = sphere_; break;
    case Shape::ConeZ: mesh = cone_; break;
    case Shape::Ring: mesh = ring_; break;
    case Shape::Disc: mesh = cylinder_; break;
    case Shape::BarrelZ:
      // The cylinder stands along y; laid along +z it starts at the part's position.
      mesh = cylinder_;
      object->transform().SetLocalRotation(EulerDegrees(90.0f, 0.0f, 0.0f));
      // Scale applies in the mesh's own axes, before the rotation, so the length must move from z
      // to y: the rifle barrel's (0.065, 0.065, 0.57) becomes (0.065, 0.57, 0.065).
      scale = Vec3(part.size.x, part.size.z, part.size.y);
      break;
  }
  object->transform().SetLocalScale(scale);
  object->AddComponent<MeshFilter>(mesh);
  object->AddComponent<MeshRenderer>(material)->castShadows = shadows;
  return *object;
}

GameObject& WeaponVisuals::AddParts(GameObject& parent, int weapon_id, const PartShape* parts, int count) {
  GameObject* holder = parent.scene().CreateObject("VisualGun", &parent.transform());
  holder->SetLayer(parent.Layer());
  // Scaling the holder moves the parts apart as well as widening them, so they keep fitting
  // together: the rifle scope's height of 0.12 becomes 0.162.
  holder->transform().SetLocalScale(Vec3(kHandScale, kHandScale, 1.0f));
  for (int i = 0; i < count; ++i) {
    const PartShape& part = parts[i];
    // Glowing parts and rings cast no shadow; accent parts still do.
    const bool glows = part.paint == Paint::Glow || part.shape == Shape::Ring;
    AddPart(*holder, part, PaintOf(weapon_id, part.paint), !glows);
  }
  return *holder;
}

GameObject& WeaponVisuals::AddGun(GameObject& parent, int weapon_id) {
  using S = Shape;
  using P = Paint;
  // Each gun: grip at the origin, muzzle along +z, sizes in units (a character is 1.8 tall).
  static const PartShape kHandGun[] = {
      {"VisualSlide", S::Box, P::Body, {0, 0.02f, 0.1f}, {0.13f, 0.13f, 0.38f}},
      {"VisualGrip", S::Box, P::Metal, {0, -0.1f, -0.03f}, {0.1f, 0.2f, 0.11f}},
      {"VisualSight", S::Box, P::Accent, {0, 0.095f, 0.1f}, {0.07f, 0.03f, 0.34f}},
  };
  // The barrel begins exactly where the receiver ends, at 0.12 + 0.52 / 2 = 0.38.
  static const PartShape kRifle[] = {
      {"VisualReceiver", S::Box, P::Body, {0, 0, 0.12f}, {0.13f, 0.16f, 0.52f}},
      {"VisualStock", S::Box, P::Body, {0, -0.02f, -0.3f}, {0.11f, 0.15f, 0.34f}},
      {"VisualBarrel", S::BarrelZ, P::Metal, {0, 0.02f, 0.38f}, {0.065f, 0.065f, 0.57f}},
      {"VisualMagazine", S::Box, P::Metal, {0, -0.16f, 0.16f}, {0.08f, 0.2f, 0.11f}},
      {"VisualScope", S::Box, P::Accent, {0, 0.12f, 0.1f}, {0.07f, 0.07f, 0.26f}},
  };
  static const PartShape kShotgun[] = {
      {"VisualBarrelL", S::BarrelZ, P::Metal, {-0.06f, 0.02f, -0.02f}, {0.1f, 0.1f, 0.77f}},
      {"VisualBarrelR", S::BarrelZ, P::Metal, {0.06f, 0.02f, -0.02f}, {0.1f, 0.1f, 0.77f}},
      {"VisualStock", S::Box, P::Body, {0, -0.02f, -0.2f}, {0.17f, 0.15f, 0.4f}},
      {"VisualPump", S::Box, P::Accent, {0, -0.02f, 0.32f}, {0.26f, 0.11f, 0.18f}},
  };
  // The band is 0.32 across against the tube's 0.28, so it stands out by 0.02 on each side.
  static const PartShape kGrenadeLauncher[] = {
      {"VisualTube", S::BarrelZ, P::Body, {0, 0.03f, -0.05f}, {0.28f, 0.28f, 0.7f}},
      {"VisualDrum", S::Sphere, P::Metal, {0, 0, 0.02f}, {0.36f, 0.32f, 0.36f}},
      {"VisualBand", S::Box, P::Accent, {0, 0.03f, 0.5f}, {0.32f, 0.32f, 0.07f}},
  };
  static const PartShape kCircleGun[] = {
      {"VisualBody", S::Box, P::Body, {0, 0, 0.12f}, {0.18f, 0.18f, 0.44f}},
      {"VisualBarrel", S::BarrelZ, P::Metal, {0, 0, 0.3f}, {0.09f, 0.09f, 0.18f}},
      {"VisualHalo", S::Ring, P::Glow, {0, 0.02f, 0.14f}, {0.8f, 1.0f, 0.8f}},
      {"VisualCore", S::Sphere, P::Glow, {0, 0.1f, 0.14f}, {0.12f, 0.12f, 0.12f}},
  };
  // The tip's base sits on the front of the body, at 0.12 + 0.3 = 0.42, and its length of 0.3
  // brings it to the muzzle at 0.72.
  static const PartShape kLaserGun[] = {
      {"VisualBody", S::Box, P::Body, {0, 0, 0.12f}, {0.11f, 0.13f, 0.6f}},
      {"VisualFins", S::Box, P::Accent, {0, 0, 0.0f}, {0.36f, 0.03f, 0.14f}},
      {"VisualCoil", S::BarrelZ, P::Metal, {0, 0, 0.3f}, {0.16f, 0.16f, 0.16f}},
      {"VisualTip", S::ConeZ, P::Glow, {0, 0, 0.42f}, {0.12f, 0.12f, 0.3f}},
  };
  switch (LookIndex(weapon_id)) {
    case 2: return AddParts(parent, weapon_id, kRifle, static_cast<int>(std::size(kRifle)));
    case 3: return AddParts(parent, weapon_id, kShotgun, static_cast<int>(std::size(kShotgun)));
    case 4: return AddParts(parent, weapon_id, kGrenadeLauncher, static_cast<int>(std::size(kGrenadeLauncher)));
    case 5: return AddParts(parent, weapon_id, kCircleGun, static_cast<int>(std::size(kCircleGun)));
    case 6: return AddParts(parent, weapon_id, kLaserGun, static_cast<int>(std::size(kLaserGun)));
    // Takes slots 0 and 1. A new weapon without a case here would get the hand gun's shape in its
    // own colours.
    default: return AddParts(parent, weapon_id, kHandGun, static_cast<int>(std::size(kHandGun)));
  }
}

// Supplies are settled first and return early, so only weapon ids 1 to 6 reach the disc and the
// gun. The parts are added to whatever the two objects already hold.
void WeaponVisuals::AddPickup(GameObject& floor, GameObject& bobbing, int item_id) {
  using S = Shape;
  if (item_id == kFirstAidId) {
    // The paint given in these calls has no effect; the material argument decides the look.
    AddPart(bobbing, {"VisualKit", S::Box, Paint::Body, {0, 0.24f, 0}, {0.62f, 0.44f, 0.62f}}, kitWhite_, true);
    AddPart(bobbing, {"VisualCrossA", S::Box, Paint::Glow, {0, 0.47f, 0}, {0.44f, 0.04f, 0.13f}}, kitRed_, false);
    AddPart(bobbing, {"VisualCrossB", S::Box, Paint::Glow, {0, 0.47f, 0}, {0.13f, 0.04f, 0.44f}}, kitRed_, false);
    return;
  }
  if (item_id == kAmmoBoxId || LookIndex(item_id) == 0) {
    AddPart(bobbing, {"VisualCrate", S::Box, Paint::Body, {0, 0.22f, 0}, {0.72f, 0.44f, 0.5f}}, crate_, true);
    // Unknown ids stop at the bare crate; only the ammunition box goes on to get its rounds.
    if (item_id != kAmmoBoxId) return;
    for (int i = 0; i < 3; ++i) {
      // Places the rounds at x -0.2, 0 and 0.2. Their centre height of 0.5 less half of 0.12 is
      // 0.44, the top of the crate.
      const float x = -0.2f + 0.2f * static_cast<float>(i);
      AddPart(bobbing, {"VisualRound", S::Box, Paint::Glow, {x, 0.5f, 0}, {0.09f, 0.12f, 0.3f}}, brass_, false);
    }
    return;
  }
  AddPart(floor, {"VisualDisc", S::Disc, Paint::Glow, {0, 0.01f, 0}, {1.3f, 0.03f, 1.3f}}, disc_[LookIndex(item_id)],
          false);
  // Larger than in the hand, turned a little so its outline shows from above.
  GameObject* holder = bobbing.scene().CreateObject("VisualPickupGun", &bobbing.transform());
  holder->SetLayer(bobbing.Layer());
  holder->transform().SetLocalPosition(Vec3(0.0f, 0.45f, -0.2f));
  holder->transform().SetLocalRotation(EulerDegrees(0.0f, 35.0f, 0.0f));
  // AddGun's holder multiplies x and y by kHandScale again, so that factor is divided out here.
  // The gun ends up twice its size on all three axes: 2 / 1.35 * 1.35 across and 2 * 1 along its
  // length.
  holder->transform().SetLocalScale(Vec3(kPickupScale / kHandScale, kPickupScale / kHandScale, kPickupScale));
  AddGun(*holder, item_id);
}

// The spark starts at the parent's origin and uses the weapon's shared glow material, so changing
// that material on one spark would also change the weapon's other glowing parts.
GameObject& WeaponVisuals::AddSpark(GameObject& parent, int weapon_id) {
  return AddPart(parent, {"VisualSpark", Shape::Sphere, Paint::Glow, {0, 0, 0}, {0.45f, 0.45f, 0.45f}},
                 glow_[LookIndex(weapon_id)], false);
}

}  // namespace gb
