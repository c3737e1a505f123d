#pragma once
// GameObject: a named, layered node of a Scene with a Transform and components.
// Objects are made by Scene::CreateObject or Resources::Instantiate and destroyed by
// Scene::Destroy, which takes effect at the end of the frame (children go with it).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/Assert.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeSlot.h"

namespace gb {

class Scene;
class Client;

class GameObject : public RefTarget {
 public:
  GameObject(Scene& scene, std::string name, std::uint64_t id);
  ~GameObject() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // Unique in the process and never reused.
  std::uint64_t Id() const { return id_; }
  int Layer() const { return layer_; }
  void SetLayer(int layer);
  void SetLayerRecursively(int layer);

  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  // Grows every time the object leaves the active hierarchy; timed sequences started on
  // it end when it changes.
  std::uint32_t ActivationEpoch() const { return activationEpoch_; }
  bool IsDestroyed() const { return destroyed_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  Client& client() const;

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component), Component::FrameHooksOf<T>(), TypeSlot<T>());
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (c->destroyed_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (c->destroyed_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  // Depth first, this object included; inactive objects only with include_inactive.
  template <class T>
  T* GetComponentInChildren(bool include_inactive = false) {
    if (!include_inactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.Children()) {
      if (T* t = child->gameObject().GetComponentInChildren<T>(include_inactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool include_inactive = false) {
    std::vector<T*> out;
    CollectInChildren<T>(out, include_inactive);
    return out;
  }
  // This object and then its parents.
  template <class T>
  T* GetComponentInParent() {
    for (Transform* t = &transform_; t != nullptr; t = t->Parent()) {
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    }
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool include_inactive) {
    if (!include_inactive && !activeInHierarchy_) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : transform_.Children()) {
      child->gameObject().CollectInChildren<T>(out, include_inactive);
    }
  }

  void Attach(std::unique_ptr<Component> component, std::uint8_t frame_hooks, std::size_t type_slot);
  void OnParentChanged();
  // Recomputes activeInHierarchy below and including this object and runs the
  // OnEnable/OnDisable (and first Awake) hooks that the change calls for.
  void RefreshActive();
  void RunEnableHooks();

  Scene* scene_;
  std::string name_;
  std::uint64_t id_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  std::uint32_t activationEpoch_ = 0;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace gb
