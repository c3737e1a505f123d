/*
 * Registers the recipe for a player's character and holds the meshes and materials that characters
 * share. Register only hands BuildPlayer to the client's resources under
 * ConstData::PlayerResource; the function then fills in a root object it is given. It adds the
 * networking and movement components first, then the visible children, and last Actor and
 * CharacterLook, which receive references to those children. The shared looks come from the
 * client's one PlayerBodyMesh.
 */
#include "content/PlayerPrefab.h"

#include <memory>
#include <string>

#include "characters/Actor.h"
#include "common/ConstData.h"
#include "common/Palette.h"
#include "content/CharacterEffects.h"
#include "content/CharacterLook.h"
#include "content/MapViewsBuilder.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkView.h"
#include "platform/net/TransformSync.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shapes.h"
#include "rules/GameLayers.h"

namespace gb {
namespace {

// The glow is the colour's own red, green and blue times `glow`, with alpha left out: white at
// 0.15 emits 0.15 in each channel, and a glow of 0 emits nothing.
Material Unlit(const char* name, const Vec4& colour, float glow) {
  Material look;
  look.name = name;
  look.color = colour;
  look.emission = Vec3(colour) * glow;
  look.lit = false;
  return look;
}

// One body mesh for every character of a client, so all characters draw as one batch.
struct PlayerBodyMesh {
  // The same radius and height as the CharacterController in BuildPlayer; change them together, or
  // the body seen and the body that collides will differ.
  std::shared_ptr<Mesh> mesh = shapes::Capsule(0.4f, 1.8f);
  std::shared_ptr<Mesh> marker = shapes::Cylinder(1.4f, 0.2f, 16);
  std::shared_ptr<Material> markerLook =
      std::make_shared<Material>(Unlit("MinimapIndicator", Palette::LocalMarker(), 0.6f));
  // A band round the waist, a little wider than the body so it shows from above; white,
  // the accent comes in as its tint.
  std::shared_ptr<Mesh> band = shapes::Cylinder(0.48f, 0.3f, 16);
  std::shared_ptr<Material> bandLook = std::make_shared<Material>(Unlit("AccentBand", Vec4(1.0f), 0.15f));
  // The local marker: a bright ring over a wider dark one.
  std::shared_ptr<Mesh> ringOuter = shapes::Ring(0.55f, 1.0f, 40);
  // Narrower than the outer ring on both sides, so the dark one shows as a rim: 0.07 wide inside
  // (0.55 to 0.62) and 0.08 outside (0.92 to 1.0).
  std::shared_ptr<Mesh> ringInner = shapes::Ring(0.62f, 0.92f, 40);
  std::shared_ptr<Material> rimLook =
      std::make_shared<Material>(Unlit("LocalMarkerRim", Palette::LocalMarkerOutline(), 0.0f));
  std::shared_ptr<Material> ringLook = std::make_shared<Material>(Unlit("LocalMarker", Palette::LocalMarker(), 0.3f));
};

// `at` is relative to `parent`, or to the root when no parent is given. The root is needed in
// either case, because the scene is taken from it.
GameObject* Part(GameObject& root, const char* name, const std::shared_ptr<Mesh>& mesh,
                 const std::shared_ptr<Material>& look, const Vec3& at, Transform* parent = nullptr) {
  GameObject* part = root.scene().CreateObject(name, parent != nullptr ? parent : &root.transform());
  part->transform().SetLocalPosition(at);
  part->AddComponent<MeshFilter>(mesh);
  part->AddComponent<MeshRenderer>(look)->castShadows = false;
  return part;
}

void BuildPlayer(GameObject& root) {
  Scene& scene = root.scene();
  root.SetLayer(layers::kPlayer);
  root.AddComponent<NetworkView>();
  root.AddComponent<TransformSync>();
  auto* controller = root.AddComponent<CharacterController>();
  controller->radius = 0.4f;
  controller->height = 1.8f;
  // Half the height, so the capsule spans 0 to 1.8 and the root's origin is at the character's
  // feet.
  controller->center = Vec3(0.0f, 0.9f, 0.0f);
  root.AddComponent<Animator>();

  GameObject* body = scene.CreateObject("Body", &root.transform());
  body->AddComponent<MeshFilter>(root.client().Get<PlayerBodyMesh>().mesh);
  // No material is given here; the renderer is handed to Actor and CharacterLook below.
  auto* renderer = body->AddComponent<MeshRenderer>();

  // A bright disc over the character that only the map cameras show (Actor hides it;
  // Player shows it on the local character only).
  GameObject* marker = scene.CreateObject("MinimapIndicator", &root.transform());
  // The player's camera clears this layer's bit from its culling mask, so the disc stays out of
  // the normal view. The layer is set on the disc alone, and the root keeps the player layer.
  marker->SetLayer(MapViewsBuilder::kMapOnlyLayer);
  marker->transform().SetLocalPosition(Vec3(0.0f, 3.0f, 0.0f));
  marker->AddComponent<MeshFilter>(root.client().Get<PlayerBodyMesh>().marker);
  marker->AddComponent<MeshRenderer>(root.client().Get<PlayerBodyMesh>().markerLook);
  GameObject* holder = scene.CreateObject("WeaponHolder", &root.transform());
  holder->transform().SetLocalPosition(Vec3(0.3f, 1.1f, 0.35f));

  const PlayerBodyMesh& looks = root.client().Get<PlayerBodyMesh>();
  GameObject* band = Part(root, "AccentBand", looks.band, looks.bandLook, Vec3(0.0f, 0.95f, 0.0f));
  GameObject* local = scene.CreateObject("LocalMarker", &root.transform());
  // Both rings lie just above the ground, the bright one 0.02 higher than the rim. At equal
  // heights they would flicker where they overlap.
  Part(root, "Rim", looks.ringOuter, looks.rimLook, Vec3(0.0f, 0.03f, 0.0f), &local->transform());
  Part(root, "Ring", looks.ringInner, looks.ringLook, Vec3(0.0f, 0.05f, 0.0f), &local->transform());
  // Switching off the parent hides both rings at once, so CharacterLook needs a reference to this
  // one object only.
  local->SetActive(false);

  auto* actor = root.AddComponent<Actor>();
  actor->playerRenderer = Ref<MeshRenderer>(renderer);
  actor->minimapIndicator = Ref<GameObject>(marker);
  actor->weaponHolder = Ref<GameObject>(holder);
  actor->defaultGunID = 1;  // the hand gun of the weapon table
  actor->handGunController = "HandGun";
  actor->assaultController = "Rifle";
  auto* look = root.AddComponent<CharacterLook>();
  look->body = Ref<MeshRenderer>(renderer);
  look->band = Ref<MeshRenderer>(band->GetComponent<MeshRenderer>());
  look->localMarker = Ref<GameObject>(local);
}

}  // namespace

void PlayerPrefab::Register(Client& client) {
  CharacterLook::RefreshSkins(client);
  client.resources().RegisterPrefab(ConstData::PlayerResource, BuildPlayer);
  CharacterEffects::Register(client);
}

}  // namespace gb
