#pragma once
// Component: behaviour attached to a GameObject.
//
// Lifecycle hooks, called by the engine only, in this order:
//   Awake        once, when the component first exists on an active object (for objects
//                built by a scene builder or a prefab: after the whole build, so fields
//                configured by the builder are set);
//   OnEnable     each time it becomes active and enabled (after Awake the first time);
//   Start        once, before its first Update, in the first frame it is active and enabled;
//   Update       every frame while active and enabled;
//   LateUpdate   every frame after all Updates and timed sequences;
//   OnDisable    each time it stops being active and enabled (also before OnDestroy);
//   OnDestroy    once, at the end of the frame in which it or its object was destroyed,
//                or when its scene is unloaded. Only if Awake ran.
// Physics hooks (raised inside the fixed physics step, only on active objects):
//   OnTriggerEnter/Stay/Exit(other)   this or the other collider is a trigger volume;
//   OnCollisionEnter(collision)       a rigid body touched something solid.
//
// The frame visits a component for Start, Update and LateUpdate only if its class
// overrides one of them (GameObject::AddComponent<T> looks at T), so a component with
// none of the three, such as a collider or a mesh renderer, costs nothing per frame.
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/engine/Ref.h"

namespace gb {

class GameObject;
class Transform;
class Scene;
class Client;
class Collider;
struct Collision;

class Component : public RefTarget {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  Scene& scene() const;
  Client& client() const;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  // True from Destroy() on, although the component lives until the end of the frame.
  bool IsDestroyed() const { return destroyed_; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerStay(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}
  virtual void OnCollisionEnter(const Collision& collision) {}

  // The per-frame hooks a component class overrides, as bits.
  enum FrameHook : std::uint8_t { kStartHook = 1, kUpdateHook = 2, kLateUpdateHook = 4 };
  template <class T>
  static constexpr std::uint8_t FrameHooksOf() {
    using Base = void (Component::*)();
    std::uint8_t hooks = 0;
    if (!std::is_same_v<decltype(&T::Start), Base>) hooks |= kStartHook;
    if (!std::is_same_v<decltype(&T::Update), Base>) hooks |= kUpdateHook;
    if (!std::is_same_v<decltype(&T::LateUpdate), Base>) hooks |= kLateUpdateHook;
    return hooks;
  }
  std::uint8_t FrameHooks() const { return frameHooks_; }

 private:
  friend class GameObject;
  friend class Scene;

  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyed_ = false;
  std::uint8_t frameHooks_ = 0;
  // Position in the scene's update order (creation order), handed out by the scene.
  std::uint64_t updateOrder_ = 0;
  std::size_t typeSlot_ = 0;  // see ComponentIndex
};

}  // namespace gb
