#pragma once
// Scene: the objects of one loaded scene, their per-frame loop, the timed sequences that
// run on them, and the per-scene services (physics world, registries) that die with it.
//
// One frame of a scene, as Client::Tick drives it:
//   FixedSteps(dt)  the systems' fixed steps at Time::FixedDeltaTime from an accumulator
//                   (physics and its trigger/collision callbacks);
//   RunUpdate()     Start for components that have not started, then every Update;
//   timed sequences;
//   RunLateUpdate() every LateUpdate;
//   EndFrame()      destruction of what was destroyed during the frame.
// Start, Update and LateUpdate run in the order the components were added to the scene
// (a component moved in from another scene counts as added then). A pass visits only the
// live components that override its hook (see UpdateList.h); one added during a pass
// waits for the next frame.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/MathTypes.h"
#include "platform/engine/ComponentIndex.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Sequencer.h"
#include "platform/engine/ServiceMap.h"
#include "platform/engine/UpdateList.h"

namespace gb {

class Client;

// A per-scene service that takes part in the frame. Register with Scene::AddSystem in its
// constructor and remove itself in its destructor.
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  virtual void FixedStep(float fixed_dt) {}
};

class Scene {
 public:
  Scene(Client& client, std::string name);
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  const std::string& Name() const { return name_; }
  Client& client() const { return *client_; }

  // A new active object at the origin, a root unless a parent is given.
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Marks the object and its children (or one component) for destruction at the end of
  // the frame. Destroying twice is harmless.
  void Destroy(GameObject* object);
  void Destroy(Component* component);

  // While a BuildScope is open, new components are not awoken; when the outermost scope
  // closes, every component added meanwhile on an active object gets Awake and OnEnable,
  // in the order they were added. Scene builders and prefab builders run inside one, so
  // a component sees its configured fields in Awake.
  class BuildScope {
   public:
    explicit BuildScope(Scene& scene);
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

   private:
    Scene& scene_;
  };
  bool Building() const { return buildDepth_ > 0; }

  // Root objects in creation order; FindObject looks for a root by exact name, then
  // anywhere in the scene.
  std::vector<GameObject*> Roots() const;
  GameObject* FindObject(std::string_view name) const;
  // Both in the order the components were added; a destroyed component is never found.
  template <class T>
  std::vector<T*> FindComponents(bool include_inactive = false) const {
    std::vector<T*> out;
    const std::vector<const UpdateList*>& groups = index_.GroupsOf<T>();
    for (const UpdateList* group : groups) {
      for (const UpdateList::Entry& e : group->Items()) {
        if (Findable(e.component, include_inactive)) out.push_back(static_cast<T*>(e.component));
      }
    }
    if (groups.size() > 1) {
      std::sort(out.begin(), out.end(), [](const T* a, const T* b) {
        return static_cast<const Component*>(a)->updateOrder_ < static_cast<const Component*>(b)->updateOrder_;
      });
    }
    return out;
  }
  template <class T>
  T* FindComponent(bool include_inactive = false) const {
    Component* best = nullptr;
    for (const UpdateList* group : index_.GroupsOf<T>()) {
      for (const UpdateList::Entry& e : group->Items()) {
        if (best != nullptr && e.order > best->updateOrder_) break;
        if (Findable(e.component, include_inactive)) {
          best = e.component;
          break;
        }
      }
    }
    return static_cast<T*>(best);
  }
  std::size_t ObjectCount() const { return objects_.size(); }

  // Timed sequences (see Sequencer.h).
  SequenceHandle StartSequence(GameObject& owner, float first_wait, Sequencer::Step step);
  Sequencer& Sequences() { return sequencer_; }

  // Per-scene services (see ServiceMap.h): made on first use, destroyed with the scene
  // after every object's OnDestroy.
  template <class T>
  T& Get() {
    return services_.Get<T>();
  }
  template <class T>
  T* Find() const {
    return services_.Find<T>();
  }
  template <class T>
  T& Install(std::unique_ptr<T> service) {
    return services_.Install<T>(std::move(service));
  }
  void AddSystem(SceneSystem* system);
  void RemoveSystem(SceneSystem* system);

  // The frame, in the order listed at the top.
  void FixedSteps(float delta_time);
  void RunUpdate();
  void RunSequences();
  void RunLateUpdate();
  void EndFrame();

  // Moves a root object with its subtree into `target` (objects that survive a scene
  // change move to the client's persistent scene).
  void MoveRootTo(GameObject* root, Scene& target);

  // The live components each per-frame pass visits (for tests and benchmarks).
  std::size_t StartingCount() const { return starting_.Size(); }
  std::size_t UpdatingCount() const { return updating_.Size(); }
  std::size_t LateUpdatingCount() const { return lateUpdating_.Size(); }

 private:
  friend class GameObject;
  friend class Component;

  void RegisterComponent(Component* component);
  // Takes a component that is about to be freed or to leave the scene out of the index.
  void Unregister(Component* component);
  static bool Findable(const Component* c, bool include_inactive) {
    return !c->destroyed_ && (include_inactive || c->owner_->ActiveInHierarchy());
  }
  void AwakeAndEnable(Component* component);
  void DisableComponent(Component* component);
  // Lists a component that just became live in the passes its class takes part in, and
  // takes it off them when it stops.
  void Enlist(Component* component);
  void Delist(Component* component);
  void MarkDestroyed(GameObject* object);
  void RunDestroyHooks(GameObject* object);
  void TearDown();

  Client* client_;
  std::string name_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  mutable ComponentIndex index_;  // queries remember which groups answer them
  std::uint64_t nextUpdateOrder_ = 0;
  UpdateList starting_;      // live, not yet started, with a per-frame hook
  UpdateList updating_;      // live, overriding Update
  UpdateList lateUpdating_;  // live, overriding LateUpdate
  std::vector<GameObject*> pendingDestroy_;
  std::vector<Component*> pendingComponentDestroy_;
  std::vector<Component*> pendingAwake_;
  std::vector<SceneSystem*> systems_;
  Sequencer sequencer_;
  ServiceMap<Scene> services_;
  int buildDepth_ = 0;
  float fixedAccumulator_ = 0.0f;
};

}  // namespace gb
