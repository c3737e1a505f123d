/*
 * Registers the hit and death effects as prefab builders. Each builder makes an unlit, transparent
 * sphere with a CacheObject set to push itself back to the cache, after 0.4 for a hit and 1.5 for
 * a death.
 */
#include "content/CharacterEffects.h"

#include <memory>

#include "data/CacheObject.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shapes.h"

namespace gb {
namespace {

Resources::PrefabBuilder Burst(float radius, float lifetime, const std::shared_ptr<Material>& look) {
  // The builder outlives this call, so it captures by value; its shared pointer keeps the material
  // alive and hands the same one to each object it builds.
  return [radius, lifetime, look](GameObject& root) {
    root.AddComponent<MeshFilter>(shapes::Sphere(radius));
    root.AddComponent<MeshRenderer>(look);
    auto* pooled = root.AddComponent<CacheObject>();
    pooled->autoPushToCache = true;
    pooled->autoPushDuration = lifetime;
  };
}

std::shared_ptr<Material> Glow(const char* name, const Vec4& colour, const Vec3& emission) {
  Material m;
  m.name = name;
  m.color = colour;
  m.emission = emission;
  m.lit = false;
  m.transparent = true;
  return std::make_shared<Material>(m);
}

}  // namespace

void CharacterEffects::Register(Client& client) {
  Resources& resources = client.resources();
  resources.RegisterPrefab(
      kHitEffectPath, Burst(0.15f, 0.4f, Glow("HitEffect", Vec4(0.9f, 0.15f, 0.1f, 0.8f), Vec3(0.6f, 0.1f, 0.05f))));
  resources.RegisterPrefab(
      kDeathEffectPath, Burst(0.6f, 1.5f, Glow("DeathEffect", Vec4(0.2f, 0.05f, 0.05f, 0.7f), Vec3(0.3f, 0.0f, 0.0f))));
}

}  // namespace gb
