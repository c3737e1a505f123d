#pragma once
// CacheManager: the object pool of one scene. Short-lived local objects (projectiles,
// muzzle flashes, impact, hit and death effects) are reused instead of being made and
// destroyed each time. Each kind is a resource id, a key of the resourceData table that
// names the prefab new copies are made from; per id the manager keeps a stack of idle
// copies, last in first out.
//
// A copy is in use (active, on no stack) from its pop to its push, and idle (inactive, on
// the stack of its id, a child of the manager's object) from its push to its next pop or
// its destruction. The manager is an ordinary object of its scene: a scene change destroys
// it with every idle copy, and the next pop in the new scene makes a fresh one.
//
// maxPoolSize caps the idle copies of an id (surplus pushes are destroyed), never the
// copies in use. The pool does not reset a copy's state; the caller sets what it needs.
// Callers push a copy at most once per pop, and only copies the pool handed out.
#include <unordered_map>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class GameObject;
class Scene;

class CacheManager : public Component {
 public:
  // The scene's registered manager. When there is none (or it was destroyed), makes an
  // object "CacheManager" with a new manager and registers that.
  static CacheManager& Instance(Scene& scene);

  // An active idle copy of `resource_id` (its pose and parent as they were: the caller
  // places it), or a new copy made from the resource. Null, with a warning, when the id
  // has no table entry, its prefab does not exist or lacks a CacheObject.
  static GameObject* PopCacheObject(Scene& scene, int resource_id);
  // Takes back an idle copy (already deactivated by CacheObject::PushToCache).
  static void PushCacheObject(Scene& scene, int resource_id, GameObject* obj);

  // Registers itself as the scene's manager, replacing an earlier one.
  void Awake() override;
  // Unregisters itself (a replaced manager leaves the registration alone).
  void OnDestroy() override;

  int maxPoolSize = 10;
  std::unordered_map<int, std::vector<Ref<GameObject>>> cachedInstances;

 private:
  // The per-scene registration: Scene::Get<Registration>().
  struct Registration {
    Ref<CacheManager> instance;
  };
  static bool IsUsable(const Ref<CacheManager>& manager);
  GameObject* MakeCopy(int resource_id);
};

}  // namespace gb
