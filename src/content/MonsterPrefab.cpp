#include "content/MonsterPrefab.h"

#include <memory>
#include <utility>

#include "content/MonsterLook.h"
#include "content/Visuals.h"
#include "data/CacheObject.h"
#include "monsters/Mob.h"
#include "monsters/MonsterProjectileBullet.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorSync.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/net/NetworkView.h"
#include "platform/net/TransformSync.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shapes.h"
#include "rules/GameLayers.h"

namespace gb {
namespace {

// A look's material under a name of the monsters' own.
std::shared_ptr<Material> Named(const char* name, Material material) {
  material.name = name;
  return std::make_shared<Material>(std::move(material));
}

// One set of meshes and materials for every monster of a client, so they draw as one batch.
// The hide is a dark leathery brown (green is the gas alone), far duller than any player skin and unlike the floor,
// walls and crates; horns, spikes and claws are bone, the eyes glow red.
struct MonsterParts {
  std::shared_ptr<Mesh> sphere = shapes::Sphere(0.5f, 10, 6);
  std::shared_ptr<Mesh> box = shapes::Box(Vec3(1.0f));
  std::shared_ptr<Mesh> cone = shapes::Cone(0.5f, 1.0f, 6);
  std::shared_ptr<Material> hide = Named("Monsters/Hide", Visuals::Surface(Vec4(0.40f, 0.29f, 0.24f, 1.0f)));
  std::shared_ptr<Material> belly = Named("Monsters/Belly", Visuals::Surface(Vec4(0.60f, 0.50f, 0.40f, 1.0f)));
  std::shared_ptr<Material> bone = Named("Monsters/Bone", Visuals::Surface(Vec4(0.92f, 0.88f, 0.74f, 1.0f)));
  std::shared_ptr<Material> eye = Named("Monsters/Eye", Visuals::Glow(Vec4(1.0f, 0.12f, 0.05f, 1.0f), 1.2f));
};

// The creature is drawn a fifth larger than a character, hunched and broad, so it stands out
// among them at play zoom; its body (the collider) is sized to match.
constexpr float kLookSize = 1.2f;

GameObject& Part(GameObject& parent, const char* name, const std::shared_ptr<Mesh>& mesh,
                 const std::shared_ptr<Material>& material, const Vec3& position, const Vec3& scale,
                 const Quat& rotation = kIdentityRotation) {
  GameObject* part = parent.scene().CreateObject(name, &parent.transform());
  part->SetLayer(parent.Layer());
  part->transform().SetLocalPosition(position * kLookSize);
  part->transform().SetLocalRotation(rotation);
  part->transform().SetLocalScale(scale * kLookSize);
  part->AddComponent<MeshFilter>(mesh);
  part->AddComponent<MeshRenderer>(material);
  return *part;
}

GameObject& Arm(GameObject& pivot, MonsterParts& p, const char* name, float side) {
  // The shoulder is the arm's origin, so swinging it swings the whole arm.
  GameObject* shoulder = pivot.scene().CreateObject(name, &pivot.transform());
  shoulder->transform().SetLocalPosition(Vec3(0.62f * side, 1.05f, 0.15f) * kLookSize);
  Part(*shoulder, "VisualArm", p.sphere, p.hide, Vec3(0.08f * side, -0.3f, 0.15f), Vec3(0.3f, 0.7f, 0.3f));
  for (int c = -1; c <= 1; ++c) {
    Part(*shoulder, "VisualClaw", p.cone, p.bone, Vec3(0.08f * side + 0.07f * c, -0.62f, 0.32f),
         Vec3(0.09f, 0.09f, 0.32f), EulerDegrees(25.0f, 0.0f, 0.0f));
  }
  return *shoulder;
}

void BuildBullet(GameObject& root) {
  // The players' shots' layer: meets characters standing (a roll dodges it), scenery and
  // monsters (which the shot itself lets through), never another shot.
  root.SetLayer(layers::kProjectile);
  auto* volume = root.AddComponent<SphereCollider>();
  volume->radius = 0.18f;
  volume->isTrigger = true;
  root.AddComponent<CacheObject>();
  root.AddComponent<MonsterProjectileBullet>()->flySpeed = 9.0f;
  root.client().Get<Visuals>().AddProjectile(root, Visuals::Look::MonsterShot);
}

void BuildMonster(GameObject& root) {
  Scene& scene = root.scene();
  root.SetLayer(layers::kMonster);
  root.AddComponent<NetworkView>();
  root.AddComponent<TransformSync>();
  auto* agent = root.AddComponent<NavMeshAgent>();
  agent->speed = 2.6f;
  agent->acceleration = 10.0f;
  agent->stoppingDistance = 0.0f;
  root.AddComponent<Animator>();
  root.AddComponent<AnimatorSync>()->bools = {"Run"};
  auto* body = root.AddComponent<CharacterController>();
  body->radius = 0.6f;
  body->height = 1.9f;
  body->center = Vec3(0.0f, 0.95f, 0.0f);
  GameObject* muzzle = scene.CreateObject("Muzzle", &root.transform());
  muzzle->transform().SetLocalPosition(Vec3(0.0f, 1.1f, 0.85f));
  MonsterPrefab::AddLook(root);
  auto* mob = root.AddComponent<Mob>();
  mob->muzzle = Ref<GameObject>(muzzle);
  // A character's gun reaches about a unit ahead of it; a monster that came closer than
  // this (centre to centre) would have that muzzle inside its body, out of the beam's reach.
  mob->minDistance = 2.1f;
}

}  // namespace

GameObject& MonsterPrefab::AddLook(GameObject& parent) {
  MonsterParts& p = parent.client().Get<MonsterParts>();
  GameObject* pivot = parent.scene().CreateObject("Pivot", &parent.transform());
  pivot->SetLayer(parent.Layer());
  Part(*pivot, "VisualBody", p.sphere, p.hide, Vec3(0.0f, 0.8f, 0.0f), Vec3(1.3f, 1.3f, 1.15f));
  Part(*pivot, "VisualBelly", p.sphere, p.belly, Vec3(0.0f, 0.7f, 0.25f), Vec3(0.9f, 0.9f, 0.75f));
  Part(*pivot, "VisualHead", p.sphere, p.hide, Vec3(0.0f, 1.35f, 0.42f), Vec3(0.75f, 0.6f, 0.7f));
  Part(*pivot, "VisualEyeL", p.box, p.eye, Vec3(-0.17f, 1.45f, 0.76f), Vec3(0.19f, 0.11f, 0.06f));
  Part(*pivot, "VisualEyeR", p.box, p.eye, Vec3(0.17f, 1.45f, 0.76f), Vec3(0.19f, 0.11f, 0.06f));
  Part(*pivot, "VisualJaw", p.box, p.bone, Vec3(0.0f, 1.2f, 0.72f), Vec3(0.36f, 0.06f, 0.08f));
  Part(*pivot, "VisualHornL", p.cone, p.bone, Vec3(-0.25f, 1.6f, 0.35f), Vec3(0.14f, 0.14f, 0.5f),
       EulerDegrees(-55.0f, -25.0f, 0.0f));
  Part(*pivot, "VisualHornR", p.cone, p.bone, Vec3(0.25f, 1.6f, 0.35f), Vec3(0.14f, 0.14f, 0.5f),
       EulerDegrees(-55.0f, 25.0f, 0.0f));
  // A ridge of spikes down the back: the outline tells it from a character from above.
  for (int i = 0; i < 4; ++i) {
    const float t = static_cast<float>(i);
    Part(*pivot, "VisualSpike", p.cone, p.bone, Vec3(0.0f, 1.45f - 0.18f * t, -0.05f - 0.17f * t),
         Vec3(0.16f, 0.16f, 0.4f), EulerDegrees(-100.0f + 12.0f * t, 0.0f, 0.0f));
  }
  GameObject& left = Arm(*pivot, p, "ArmL", -1.0f);
  GameObject& right = Arm(*pivot, p, "ArmR", 1.0f);
  auto* look = parent.AddComponent<MonsterLook>();
  look->pivot = Ref<GameObject>(pivot);
  look->leftArm = Ref<GameObject>(&left);
  look->rightArm = Ref<GameObject>(&right);
  return *pivot;
}

void MonsterPrefab::Register(Client& client) {
  client.resources().RegisterPrefab(kPath, BuildMonster);
  client.resources().RegisterPrefab(kBulletPath, BuildBullet);
}

}  // namespace gb
