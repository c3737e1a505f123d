/*
 * Registers a builder function for each weapon's gun and shot and for three short-lived effects.
 * The builders run later, when an object is made from a path, and fill an empty root with
 * colliders, behaviour and visuals according to the weapon's row. Grenades are networked physics
 * bodies, while other shots are pooled triggers without a network view. Shot meshes and materials
 * come from one ShotLooks per client, and effects use the shared Visuals.
 */
#include "content/WeaponPrefabs.h"
#include "content/Visuals.h"

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

#include "content/WeaponTable.h"
#include "content/WeaponVisuals.h"
#include "data/CacheObject.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkView.h"
#include "platform/net/TransformSync.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shapes.h"
#include "rules/GameLayers.h"
#include "weapons/CircleBullet.h"
#include "weapons/GrenadeBullet.h"
#include "weapons/ProjectileBullet.h"
#include "weapons/ProjectileGun.h"

namespace gb {
namespace {

// Seconds between two physics steps; a projectile's trigger spans two of them of flight.
constexpr float kPhysicsStep = 0.02f;
constexpr float kShotThickness = 0.25f;
constexpr float kGrenadeRadius = 0.16f;

// The shots' meshes and glowing materials, made once per client and shared.
struct ShotLooks {
  std::shared_ptr<Mesh> box = shapes::Box(Vec3(1.0f));
  std::shared_ptr<Mesh> sphere = shapes::Sphere(0.5f, 10, 6);
  // One material per colour, so all shots of a weapon draw in one batch.
  std::map<std::tuple<float, float, float, float>, std::shared_ptr<Material>> glows;
  // Finds or makes the material for exactly this colour; the smallest difference in a component
  // gives another material and so another batch. The returned reference stays valid as more
  // colours are added, because a std::map does not move its elements.
  const std::shared_ptr<Material>& Glow(const Vec4& colour) {
    std::shared_ptr<Material>& slot = glows[std::make_tuple(colour.x, colour.y, colour.z, colour.w)];
    if (slot == nullptr) {
      Material m{"", colour};
      m.lit = false;
      m.emission = Vec3(colour) * 0.9f;
      slot = std::make_shared<Material>(m);
    }
    return slot;
  }
};

// The part copies the root's layer, so the root's SetLayer has to come first, as it does in both
// shot builders.
void AddShotPart(GameObject& root, const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& look,
                 const Vec3& scale) {
  GameObject* part = root.scene().CreateObject("VisualShot", &root.transform());
  part->SetLayer(root.Layer());
  part->transform().SetLocalScale(scale);
  part->AddComponent<MeshFilter>(mesh);
  auto* renderer = part->AddComponent<MeshRenderer>(look);
  renderer->castShadows = false;
}

void BuildGun(GameObject& root, const WeaponStats& row) {
  root.AddComponent<NetworkView>();
  WeaponVisuals::Of(root.client()).AddGun(root, row.gunID);
  // An empty child, so the muzzle point follows the gun as it moves and turns. Its offset is
  // looked up by gunID like the gun's look, and the two have to agree.
  GameObject* muzzle = root.scene().CreateObject("Muzzle", &root.transform());
  muzzle->transform().SetLocalPosition(WeaponVisuals::Muzzle(row.gunID));

  auto* gun = root.AddComponent<ProjectileGun>();
  gun->gunID = row.gunID;
  gun->gunType = row.gunType;
  gun->gunAnimType = row.gunAnimType;
  gun->muzzlePosition = Ref<GameObject>(muzzle);
  gun->clipSize = row.clipSize;
  gun->ammoMax = row.ammoMax;
  gun->infiniteAmmo = row.infiniteAmmo;
  gun->bulletID = row.bulletID;
  gun->bulletDamage = row.bulletDamage;
  gun->bulletType = row.bulletType;
  gun->reloadDuration = row.reloadDuration;
  gun->fireRate = row.fireRate;
  gun->fireCount = row.fireCount;
  gun->fireDuration = row.fireDuration;
  gun->aimSpread = row.aimSpread;
  gun->fireSound = row.fireSound;
  gun->reloadSound = row.reloadSound;
}

void BuildPooledShot(GameObject& root, const WeaponStats& row) {
  root.SetLayer(layers::kProjectile);
  root.AddComponent<CacheObject>();
  auto* trigger = root.AddComponent<BoxCollider>();
  trigger->isTrigger = true;
  // A shot moves flySpeed x 0.02 units a step, so a trigger two steps long overlaps its previous
  // place and leaves no gap for a thin target. At speed 20 it is 0.8 long; at speed 5 the result
  // is 0.2, and the minimum of 0.25 applies.
  const float reach = std::max(kShotThickness, row.flySpeed * 2.0f * kPhysicsStep);
  trigger->size = Vec3(kShotThickness, kShotThickness, reach);

  PooledBullet* bullet = nullptr;
  // A positive circleRadius selects the circling bullet. The specific fields are set while the
  // exact type is known, and the common ones below through the base pointer.
  if (row.circleRadius > 0.0f) {
    auto* circle = root.AddComponent<CircleBullet>();
    circle->radius = row.circleRadius;
    circle->circleMultiplier = row.circleMultiplier;
    bullet = circle;
  } else {
    bullet = root.AddComponent<ProjectileBullet>();
  }
  bullet->flySpeed = row.flySpeed;
  bullet->maxFlyDuration = row.maxFlyDuration;
  bullet->damage = row.bulletDamage;

  // Each weapon's shot in its accent colour; pellets small, rifle tracers long, the
  // circle gun's shots round.
  ShotLooks& looks = root.client().Get<ShotLooks>();
  const std::shared_ptr<Material>& glow = looks.Glow(WeaponVisuals::Accent(row.gunID));
  // Sized to be seen from the play camera, about 18 units up.
  if (row.circleRadius > 0.0f) {
    AddShotPart(root, looks.sphere, glow, Vec3(0.42f));
  } else if (row.fireCount > 1) {
    AddShotPart(root, looks.sphere, glow, Vec3(0.22f));
  } else {
    AddShotPart(root, looks.box, glow, Vec3(0.15f, 0.15f, row.flySpeed > 25.0f ? 0.95f : 0.6f));
  }
}

void BuildGrenade(GameObject& root, const WeaponStats& row) {
  root.SetLayer(layers::kProjectile);
  root.AddComponent<NetworkView>();
  auto* sync = root.AddComponent<TransformSync>();
  // Only the rotation is left out of the synchronisation.
  sync->synchronizeRotation = false;
  // A solid collider, not a trigger as on the pooled shots, so that the grenade bounces off what
  // it hits.
  auto* ball = root.AddComponent<SphereCollider>();
  ball->radius = kGrenadeRadius;
  ball->material.bounciness = 0.5f;
  ball->material.friction = 0.4f;
  auto* body = root.AddComponent<Rigidbody>();
  body->mass = 0.4f;
  body->drag = 0.05f;
  auto* grenade = root.AddComponent<GrenadeBullet>();
  grenade->type = Bullet::BulletType::Grenade;
  grenade->damage = row.bulletDamage;
  grenade->startSpeed = row.flySpeed;
  grenade->upSpeed = row.upSpeed;
  grenade->explodeRadius = row.explodeRadius;

  ShotLooks& looks = root.client().Get<ShotLooks>();
  // The sphere mesh is one unit across, so twice the radius makes the visible ball exactly as
  // large as the collider. The band below is 0.352 wide against 0.32, so it shows 0.016 beyond the
  // ball on each side in the weapon's accent colour.
  AddShotPart(root, looks.sphere, looks.Glow(Vec4(0.2f, 0.32f, 0.12f, 1.0f)), Vec3(kGrenadeRadius * 2.0f));
  AddShotPart(root, looks.box, looks.Glow(WeaponVisuals::Accent(row.gunID)),
              Vec3(kGrenadeRadius * 2.2f, 0.06f, kGrenadeRadius * 2.2f));
}

// A pooled effect from the shared looks, returning itself after `lifetime` seconds.
void BuildEffect(GameObject& root, Visuals::Look look, float lifetime, float scale) {
  GameObject& part = root.client().Get<Visuals>().AddEffect(root, look);
  part.transform().SetLocalScale(part.transform().LocalScale() * scale);
  // The offset grows with the size so that the effect keeps its proportions. At a scale of 1.5 the
  // explosion grows from 4 to 6 units and its centre rises from 0.5 to 0.75.
  part.transform().SetLocalPosition(part.transform().LocalPosition() * scale);
  auto* pooled = root.AddComponent<CacheObject>();
  // The effect times itself out, so whoever spawns it need not keep track of it.
  pooled->autoPushToCache = true;
  pooled->autoPushDuration = lifetime;
}

}  // namespace

void WeaponPrefabs::Register(Client& client) {
  Resources& resources = client.resources();
  // Used when the table has no grenade row; it gives the explosion a scale of 1. With several
  // grenade rows the last one sets the size, as there is a single explosion prefab.
  float blast_radius = 2.0f;
  for (const WeaponStats& row : WeaponTable::All()) {
    // The row is captured by value because the builder runs after this loop has ended. Each prefab
    // therefore keeps the numbers it was registered with.
    resources.RegisterPrefab(row.resource, [row](GameObject& root) { BuildGun(root, row); });
    if (row.bulletType == Bullet::BulletType::Grenade) {
      resources.RegisterPrefab(row.bulletResource, [row](GameObject& root) { BuildGrenade(root, row); });
      blast_radius = row.explodeRadius;
    } else {
      resources.RegisterPrefab(row.bulletResource, [row](GameObject& root) { BuildPooledShot(root, row); });
    }
  }
  resources.RegisterPrefab(kMuzzleFlashPath,
                           [](GameObject& root) { BuildEffect(root, Visuals::Look::MuzzleFlash, 0.06f, 1.0f); });
  resources.RegisterPrefab(kImpactPath,
                           [](GameObject& root) { BuildEffect(root, Visuals::Look::Impact, 0.45f, 1.0f); });
  // The blast's look is as wide as the grenade's reach (the shared look reaches 2 units).
  resources.RegisterPrefab(kExplosionPath, [blast_radius](GameObject& root) {
    BuildEffect(root, Visuals::Look::Explosion, 0.5f, blast_radius / 2.0f);
  });
}

}  // namespace gb
