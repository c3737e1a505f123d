/*
 * Keeps idle copies in per-id stacks and hands them out again before making new ones. The static
 * pop and push both go through Instance, which finds or creates the scene's manager, so callers
 * need no setup. A pop takes the newest living copy or falls back to MakeCopy; a push stores the
 * copy, or destroys it when the stack is full. A copy destroyed while idle leaves a dead entry,
 * which a later pop or a push onto a full stack removes.
 */
#include "data/CacheManager.h"

#include <algorithm>

#include "common/Assert.h"
#include "common/Log.h"
#include "data/CacheObject.h"
#include "data/CoreDataManager.h"
#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"

namespace gb {

bool CacheManager::IsUsable(const Ref<CacheManager>& manager) { return manager && !manager->IsDestroyed(); }

CacheManager& CacheManager::Instance(Scene& scene) {
  Registration& registration = scene.Get<Registration>();
  if (!IsUsable(registration.instance)) {
    GameObject* holder = scene.CreateObject("CacheManager");
    // Registered here as well: inside a build scope Awake comes later.
    registration.instance = holder->AddComponent<CacheManager>();
  }
  return *registration.instance;
}

void CacheManager::Awake() { scene().Get<Registration>().instance = this; }

void CacheManager::OnDestroy() {
  if (auto* registration = scene().Find<Registration>(); registration && registration->instance == this) {
    registration->instance.reset();
  }
}

GameObject* CacheManager::PopCacheObject(Scene& scene, int resource_id) {
  CacheManager& manager = Instance(scene);
  std::vector<Ref<GameObject>>& stack = manager.cachedInstances[resource_id];
  while (!stack.empty()) {
    GameObject* copy = stack.back().get();
    // Removed before the checks, so each pass shortens the stack and the loop ends even when
    // entries are dead.
    stack.pop_back();
    // An idle copy somebody destroyed is skipped, never handed out.
    if (copy == nullptr || copy->IsDestroyed()) continue;
    auto* cache_object = copy->GetComponent<CacheObject>();
    if (cache_object == nullptr) {
      copy->scene().Destroy(copy);
      continue;
    }
    cache_object->PopFromCache();
    return copy;
  }
  return manager.MakeCopy(resource_id);
}

GameObject* CacheManager::MakeCopy(int resource_id) {
  const auto name = CoreDataManager::Tables(client()).resourceData.GetValue(resource_id);
  if (!name || name->empty()) {
    log::Warning("Resource not found, ID: {0}", resource_id);
    return nullptr;
  }
  const Resources& resources = client().resources();
  if (!resources.HasPrefab(*name)) {
    log::Warning("Resource not found, ID: {0} ResourceName: {1}", resource_id, *name);
    return nullptr;
  }
  GameObject* copy = resources.Instantiate(scene(), *name);
  auto* cache_object = copy->GetComponent<CacheObject>();
  if (cache_object == nullptr) {
    scene().Destroy(copy);
    log::Warning("Prefab does NOT contain CacheObject script, ID: {0}", resource_id);
    return nullptr;
  }
  // The id may be set after this call: a delayed return reads resourceID when it fires, in the
  // next frame at the earliest.
  cache_object->PopFromCache();
  cache_object->resourceID = resource_id;
  return copy;
}

void CacheManager::PushCacheObject(Scene& scene, int resource_id, GameObject* obj) {
  if (obj == nullptr || obj->IsDestroyed()) return;
  CacheManager& manager = Instance(scene);
  GB_ASSERT(&obj->scene() == &manager.scene(), "a pooled copy goes back to the pool of its own scene");
  std::vector<Ref<GameObject>>& stack = manager.cachedInstances[resource_id];
  // The signed compare makes a negative maxPoolSize count as full, where an unsigned one would
  // turn it into a huge limit.
  const auto full = [&] { return static_cast<long long>(stack.size()) >= manager.maxPoolSize; };
  if (full()) {
    // Dead entries must not use up room: with a cap of 10 and 2 dead among 10, 8 remain and obj is
    // kept as the ninth.
    std::erase_if(stack, [](const Ref<GameObject>& idle) { return !idle || idle->IsDestroyed(); });
  }
  if (full()) {
    obj->scene().Destroy(obj);
    return;
  }
  obj->transform().SetParent(&manager.transform(), true);
  stack.emplace_back(obj);
}

}  // namespace gb
