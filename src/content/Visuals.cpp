/*
 * Makes one set of meshes, look materials and character materials in the constructor, then
 * assembles every object's appearance from them. Each Add function picks meshes and materials and
 * passes them to Part, which creates one child object with its own offset, scale and tint.
 * Materials are shared between objects, so a change to one shows on everything that wears it; a
 * colour for one object belongs in the renderer's tint. The Add functions return one chosen part,
 * not the whole assembly.
 */
#include "content/Visuals.h"

#include <fmt/format.h>

#include "content/CharacterLook.h"
#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shapes.h"

namespace gb {

Material Visuals::Surface(const Vec4& colour) { return Material{"", colour}; }

// The emission is the colour's rgb times the factor and leaves alpha out: the laser's (0.3, 0.9,
// 1.0) at 0.3 emits (0.09, 0.27, 0.3). An alpha below 1 does not turn blending on by itself;
// `transparent` has to be passed as well.
Material Visuals::Glow(const Vec4& colour, float emission, bool transparent) {
  Material m{"", colour};
  m.lit = false;
  m.emission = Vec3(colour) * emission;
  m.transparent = transparent;
  return m;
}

Visuals::Visuals(Client& client) : client_(client) {
  // Box, sphere, cone and cylinder are one unit across, so a part's scale reads directly as its
  // size in the parent's units.
  box_ = shapes::Box(Vec3(1.0f));
  capsule_ = shapes::Capsule(0.5f, 2.0f, 10, 2);  // scaled per use
  sphere_ = shapes::Sphere(0.5f, 10, 6);
  cone_ = shapes::Cone(0.5f, 1.0f, 8);
  cylinder_ = shapes::Cylinder(0.5f, 1.0f, 16);
  auto& lib = client.Get<MaterialLibrary>();
  // Names a material after its look's number (Prop becomes "Visuals/3") and stores it at that
  // index. Every look before Count needs a call below: a look left out would keep a null pointer,
  // which MaterialFor would hand on.
  auto set = [&](Look look, Material m) {
    m.name = fmt::format("Visuals/{}", static_cast<int>(look));
    looks_[static_cast<int>(look)] = std::make_shared<Material>(std::move(m));
  };
  // Level pieces are white: their own colour comes in as the tint.
  set(Look::Floor, Surface(Vec4(1)));
  set(Look::Corridor, Surface(Vec4(1)));
  set(Look::Wall, Surface(Vec4(1)));
  set(Look::Prop, Surface(Vec4(1)));
  Material danger = Glow(Vec4(1), 0.35f);
  set(Look::Danger, danger);
  // Alpha is 1 here, so how clear a gas box looks is left to the tint given to AddBox.
  Material gas = Glow(Vec4(1), 0.25f, true);
  set(Look::Gas, gas);
  set(Look::HandGun, Surface(Vec4(0.25f, 0.25f, 0.28f, 1)));
  set(Look::Rifle, Surface(Vec4(0.30f, 0.27f, 0.20f, 1)));
  set(Look::Shotgun, Surface(Vec4(0.40f, 0.22f, 0.12f, 1)));
  set(Look::GrenadeLauncher, Surface(Vec4(0.25f, 0.35f, 0.20f, 1)));
  set(Look::CircleGun, Surface(Vec4(0.20f, 0.30f, 0.45f, 1)));
  set(Look::Laser, Glow(Vec4(0.3f, 0.9f, 1.0f, 1), 0.3f));
  set(Look::AmmoBox, Surface(Vec4(0.45f, 0.45f, 0.20f, 1)));
  set(Look::FirstAid, Surface(Vec4(0.95f, 0.95f, 0.95f, 1)));
  set(Look::WeaponPickup, Glow(Vec4(1.0f, 0.85f, 0.3f, 0.55f), 0.6f, true));
  set(Look::Bullet, Glow(Vec4(1.0f, 0.85f, 0.35f, 1), 0.8f));
  set(Look::Grenade, Surface(Vec4(0.25f, 0.35f, 0.15f, 1)));
  set(Look::MonsterShot, Glow(Vec4(0.75f, 0.2f, 1.0f, 1), 0.8f));
  set(Look::DeathBurst, Glow(Vec4(0.9f, 0.1f, 0.1f, 0.6f), 0.5f, true));
  set(Look::HitSpark, Glow(Vec4(1.0f, 0.6f, 0.2f, 0.9f), 0.8f, true));
  set(Look::MuzzleFlash, Glow(Vec4(1.0f, 0.9f, 0.4f, 0.9f), 1.0f, true));
  set(Look::Impact, Glow(Vec4(0.7f, 0.7f, 0.65f, 0.6f), 0.2f, true));
  set(Look::Explosion, Glow(Vec4(1.0f, 0.5f, 0.1f, 0.7f), 0.9f, true));
  // White, so that the tint alone decides the colour; the monster's body and head share it.
  body_ = std::make_shared<Material>(Surface(Vec4(1)));
  visor_ = std::make_shared<Material>(Glow(Vec4(0.15f, 0.9f, 1.0f, 1), 0.4f));
  metal_ = std::make_shared<Material>(Surface(Vec4(0.2f, 0.2f, 0.22f, 1)));
  eye_ = std::make_shared<Material>(Glow(Vec4(1.0f, 0.15f, 0.1f, 1), 1.0f));
  // The characters' own skins: registered once per client, recoloured in place when the
  // palette changes, so holding the materials keeps them current.
  CharacterLook::RefreshSkins(client);
  // Comes after RefreshSkins, which registers the materials these paths load. Skin ids start at 1
  // and the array at 0.
  for (int k = 1; k <= ConstData::SkinCount; ++k) {
    skins_[k - 1] = lib.Load(CharacterLook::SkinPath(k));
  }
}

std::shared_ptr<Material> Visuals::MaterialFor(Look look) const { return looks_[static_cast<int>(look)]; }

std::shared_ptr<Material> Visuals::Skin(int skin) const {
  constexpr int kCount = ConstData::SkinCount;
  // The remainder of a negative number is negative in C++, hence the added count and the second
  // remainder. With four skins, id 0 gives -1, then 3, which is skin 4, and id 5 gives 0, which is
  // skin 1.
  return skins_[((skin - 1) % kCount + kCount) % kCount];
}

// The part takes the parent's layer as it is at this moment, so a caller sets the layer before
// adding visuals; a later change is not passed on from here. Position and scale are local, so a
// scaled parent scales its parts too.
GameObject& Visuals::Part(GameObject& parent, const char* name, const std::shared_ptr<Mesh>& mesh,
                          const std::shared_ptr<Material>& material, const Vec3& position, const Vec3& scale,
                          const Vec4& tint, bool shadows) {
  GameObject* part = parent.scene().CreateObject(name, &parent.transform());
  part->SetLayer(parent.Layer());
  part->transform().SetLocalPosition(position);
  part->transform().SetLocalScale(scale);
  part->AddComponent<MeshFilter>(mesh);
  auto* r = part->AddComponent<MeshRenderer>(material);
  r->tint = tint;
  r->castShadows = shadows;
  return *part;
}

GameObject& Visuals::AddBox(GameObject& parent, Look look, const Vec3& size, const Vec4& tint) {
  // Floors and corridors lie flat under everything and gas is see-through, so none of them casts a
  // shadow.
  const bool shadows = look != Look::Gas && look != Look::Floor && look != Look::Corridor;
  return Part(parent, "Visual", box_, MaterialFor(look), Vec3(0.0f), size, tint, shadows);
}

GameObject& Visuals::AddCharacter(GameObject& parent, int skin) {
  // The capsule of radius 0.5 and height 2 shrinks to radius 0.4 and height 1.8, the size of a
  // character. Changing the scale alone would leave the visor and pack at their old places.
  GameObject& body = Part(parent, "VisualBody", capsule_, Skin(skin), Vec3(0), Vec3(0.8f, 0.9f, 0.8f));
  Part(parent, "VisualVisor", box_, visor_, Vec3(0, 1.45f, 0.3f), Vec3(0.5f, 0.16f, 0.2f));
  Part(parent, "VisualPack", box_, metal_, Vec3(0, 1.0f, -0.38f), Vec3(0.5f, 0.6f, 0.18f));
  return body;
}

GameObject& Visuals::AddMonster(GameObject& parent) {
  static const Vec4 kHide(0.25f, 0.45f, 0.2f, 1.0f);
  GameObject& body = Part(parent, "VisualBody", sphere_, body_, Vec3(0, 0.75f, 0), Vec3(1.3f, 1.4f, 1.2f), kHide);
  // The head is centred 0.35 forward and has a radius of 0.35, so its front is at z 0.7. The eyes,
  // at z 0.66, sit near that surface; moving the head means moving them too.
  Part(parent, "VisualHead", sphere_, body_, Vec3(0, 1.35f, 0.35f), Vec3(0.7f), kHide * 0.8f);
  Part(parent, "VisualEyeL", box_, eye_, Vec3(-0.15f, 1.45f, 0.66f), Vec3(0.12f, 0.08f, 0.06f));
  Part(parent, "VisualEyeR", box_, eye_, Vec3(0.15f, 1.45f, 0.66f), Vec3(0.12f, 0.08f, 0.06f));
  return body;
}

GameObject& Visuals::AddGun(GameObject& parent, Look look) {
  const auto m = MaterialFor(look);
  switch (look) {
    case Look::Rifle:
      Part(parent, "VisualStock", box_, m, Vec3(0, 0, -0.1f), Vec3(0.1f, 0.14f, 0.5f));
      return Part(parent, "VisualBarrel", cylinder_, metal_, Vec3(0, 0.02f, 0.1f), Vec3(0.06f, 0.7f, 0.06f));
    case Look::Shotgun: return Part(parent, "VisualBarrel", box_, m, Vec3(0, 0, 0.15f), Vec3(0.16f, 0.12f, 0.8f));
    case Look::GrenadeLauncher: return Part(parent, "VisualTube", box_, m, Vec3(0, 0, 0.15f), Vec3(0.22f, 0.22f, 0.7f));
    case Look::CircleGun:
      Part(parent, "VisualDrum", sphere_, m, Vec3(0, 0, 0.05f), Vec3(0.3f));
      return Part(parent, "VisualBarrel", box_, metal_, Vec3(0, 0, 0.3f), Vec3(0.08f, 0.08f, 0.4f));
    case Look::Laser: return Part(parent, "VisualEmitter", box_, m, Vec3(0, 0, 0.2f), Vec3(0.14f, 0.14f, 0.6f));
    // The hand gun comes here, and so does any look that is not a gun. It uses the HandGun
    // material instead of `m`, so a wrong look still gives a complete hand gun.
    default:
      return Part(parent, "VisualBarrel", box_, MaterialFor(Look::HandGun), Vec3(0, 0, 0.1f), Vec3(0.1f, 0.12f, 0.35f));
  }
}

GameObject& Visuals::AddPickup(GameObject& parent, Look look) {
  if (look == Look::AmmoBox)
    return Part(parent, "VisualCrate", box_, MaterialFor(look), Vec3(0, 0.25f, 0), Vec3(0.7f, 0.5f, 0.5f));
  if (look == Look::FirstAid) {
    GameObject& kit = Part(parent, "VisualKit", box_, MaterialFor(look), Vec3(0, 0.22f, 0), Vec3(0.6f, 0.44f, 0.6f));
    // The kit's lid is at 0.22 + 0.22 = 0.44 and the bars reach 0.45 + 0.02 = 0.47, so the cross
    // stands 0.03 proud of it. The red is the monsters' eye material, so recolouring one recolours
    // both.
    Part(parent, "VisualCrossA", box_, eye_, Vec3(0, 0.45f, 0), Vec3(0.4f, 0.04f, 0.12f));
    Part(parent, "VisualCrossB", box_, eye_, Vec3(0, 0.45f, 0), Vec3(0.12f, 0.04f, 0.4f));
    return kit;
  }
  Part(parent, "VisualDisc", cylinder_, MaterialFor(Look::WeaponPickup), Vec3(0, 0.02f, 0), Vec3(1.2f, 0.04f, 1.2f),
       Vec4(1), false);
  // The holder raises and enlarges the gun without touching the pickup's own transform. It is what
  // is returned, so a caller can move or turn the gun while the disc stays on the floor.
  GameObject* holder = parent.scene().CreateObject("VisualGun", &parent.transform());
  holder->transform().SetLocalPosition(Vec3(0, 0.5f, 0));
  holder->transform().SetLocalScale(Vec3(1.6f));
  AddGun(*holder, look);
  return *holder;
}

// Looks other than Grenade and MonsterShot are drawn as a bullet tracer. The grenade is the one
// projectile here that casts a shadow.
GameObject& Visuals::AddProjectile(GameObject& parent, Look look) {
  if (look == Look::Grenade) return Part(parent, "VisualShell", sphere_, MaterialFor(look), Vec3(0), Vec3(0.3f));
  if (look == Look::MonsterShot)
    return Part(parent, "VisualOrb", sphere_, MaterialFor(look), Vec3(0), Vec3(0.35f), Vec4(1), false);
  return Part(parent, "VisualTracer", box_, MaterialFor(Look::Bullet), Vec3(0), Vec3(0.09f, 0.09f, 0.5f), Vec4(1),
              false);
}

GameObject& Visuals::AddEffect(GameObject& parent, Look look) {
  switch (look) {
    case Look::MuzzleFlash:
      return Part(parent, "VisualFlash", cone_, MaterialFor(look), Vec3(0), Vec3(0.35f, 0.35f, 0.6f), Vec4(1), false);
    case Look::Explosion:
      // The sphere is one unit across, so a scale of 4 reaches 2 units from its centre.
      // WeaponPrefabs divides the blast radius by that 2, so the two numbers must change together.
      return Part(parent, "VisualBlast", sphere_, MaterialFor(look), Vec3(0, 0.5f, 0), Vec3(4.0f), Vec4(1), false);
    case Look::DeathBurst:
      return Part(parent, "VisualBurst", sphere_, MaterialFor(look), Vec3(0, 0.9f, 0), Vec3(1.6f), Vec4(1), false);
    case Look::Impact:
      return Part(parent, "VisualPuff", sphere_, MaterialFor(look), Vec3(0), Vec3(0.5f), Vec4(1), false);
    // HitSpark and any look without a case of its own end up as a spark.
    default:
      return Part(parent, "VisualSpark", sphere_, MaterialFor(Look::HitSpark), Vec3(0), Vec3(0.4f), Vec4(1), false);
  }
}

}  // namespace gb
