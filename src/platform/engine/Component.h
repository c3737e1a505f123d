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
#include <string>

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

 private:
  friend class GameObject;
  friend class Scene;

  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyed_ = false;
};

}  // namespace gb
