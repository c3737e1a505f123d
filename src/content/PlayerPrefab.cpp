/*
 * Registers one material per skin, the character prefab and the character effects with the client.
 * BuildPlayer assembles a character on the root it is given: networking and collision go on the
 * root, while body, marker and weapon holder become children that Actor receives as references.
 * Meshes and the marker's material come from the client's one PlayerBodyMesh rather than being
 * made per character.
 */
#include "content/PlayerPrefab.h"

#include <array>
#include <memory>
#include <string>

#include "characters/Actor.h"
#include "content/CharacterEffects.h"
#include "content/MapViewsBuilder.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkView.h"
#include "platform/net/TransformSync.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Layers.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shapes.h"

namespace gb {
namespace {

// One clearly different colour per skin, readable from above.
constexpr std::array<Vec4, PlayerPrefab::kSkinCount> kSkinColours{
    Vec4(0.85f, 0.25f, 0.20f, 1.0f), Vec4(0.20f, 0.55f, 0.90f, 1.0f), Vec4(0.30f, 0.75f, 0.30f, 1.0f),
    Vec4(0.95f, 0.80f, 0.20f, 1.0f), Vec4(0.65f, 0.35f, 0.85f, 1.0f), Vec4(0.95f, 0.55f, 0.15f, 1.0f)};

// One body mesh for every character of a client, so all characters draw as one batch.
struct PlayerBodyMesh {
  // The same radius and height as the CharacterController in BuildPlayer; change them together, or
  // the visible body and the collision shape no longer agree.
  std::shared_ptr<Mesh> mesh = shapes::Capsule(0.4f, 1.8f);
  std::shared_ptr<Mesh> marker = shapes::Cylinder(1.4f, 0.2f, 16);
  // The lambda runs once per PlayerBodyMesh, so its markers share one material. It is unlit, which
  // keeps the disc equally bright whatever the scene's lights.
  std::shared_ptr<Material> markerLook = [] {
    Material look;
    look.name = "MinimapIndicator";
    look.color = Vec4(0.2f, 1.0f, 0.45f, 1.0f);
    look.emission = Vec3(0.2f, 0.9f, 0.4f);
    look.lit = false;
    return std::make_shared<Material>(look);
  }();
};

void BuildPlayer(GameObject& root) {
  Scene& scene = root.scene();
  root.SetLayer(layers::kPlayer);
  root.AddComponent<NetworkView>();
  root.AddComponent<TransformSync>();
  auto* controller = root.AddComponent<CharacterController>();
  controller->radius = 0.4f;
  controller->height = 1.8f;
  // Half the height of 1.8, so the capsule's bottom is at the root's origin and the root's
  // position is where the feet are.
  controller->center = Vec3(0.0f, 0.9f, 0.0f);
  root.AddComponent<Animator>();

  GameObject* body = scene.CreateObject("Body", &root.transform());
  body->AddComponent<MeshFilter>(root.client().Get<PlayerBodyMesh>().mesh);
  auto* renderer = body->AddComponent<MeshRenderer>();

  // A bright disc over the character that only the map cameras show (Actor hides it;
  // Player shows it on the local character only).
  GameObject* marker = scene.CreateObject("MinimapIndicator", &root.transform());
  marker->SetLayer(MapViewsBuilder::kMapOnlyLayer);
  // Well above the 1.8 high body, so that the body does not cover the disc when seen from above.
  marker->transform().SetLocalPosition(Vec3(0.0f, 3.0f, 0.0f));
  marker->AddComponent<MeshFilter>(root.client().Get<PlayerBodyMesh>().marker);
  marker->AddComponent<MeshRenderer>(root.client().Get<PlayerBodyMesh>().markerLook);
  GameObject* holder = scene.CreateObject("WeaponHolder", &root.transform());
  holder->transform().SetLocalPosition(Vec3(0.3f, 1.1f, 0.35f));

  auto* actor = root.AddComponent<Actor>();
  actor->playerRenderer = Ref<MeshRenderer>(renderer);
  actor->minimapIndicator = Ref<GameObject>(marker);
  actor->weaponHolder = Ref<GameObject>(holder);
  actor->defaultGunID = 1;  // the hand gun of the weapon table
  actor->handGunController = "HandGun";
  actor->assaultController = "Rifle";
}

}  // namespace

void PlayerPrefab::Register(Client& client) {
  MaterialLibrary& materials = client.Get<MaterialLibrary>();
  for (int i = 0; i < kSkinCount; ++i) {
    Material skin;
    // Numbered from 1: index 0 gives "PlayerSkin01" and index 5 "PlayerSkin06". The zero is a
    // fixed prefix, so a tenth skin would be named "PlayerSkin010".
    skin.name = "PlayerSkin0" + std::to_string(i + 1);
    skin.color = kSkinColours[static_cast<std::size_t>(i)];
    materials.Register("PlayerSkins/" + skin.name, skin);
  }
  client.resources().RegisterPrefab(kPath, BuildPlayer);
  CharacterEffects::Register(client);
}

}  // namespace gb
