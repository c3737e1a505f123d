#pragma once
// ComponentRegistry<T>: the live components of one kind of a client (its active and its
// persistent scene together), so the renderers and the UI find their cameras, renderers
// and canvases without searching every component of the scene each frame. A component
// of kind T joins in OnEnable and leaves in OnDisable (the engine raises OnDisable before
// OnDestroy and on scene unload, so no entry outlives its component):
//   void OnEnable() override { ComponentRegistry<Camera>::Of(client()).Add(this); }
//   void OnDisable() override { ComponentRegistry<Camera>::Of(client()).Remove(this); }
// Items() is in the order the components were enabled. A component destroyed this
// frame is still listed until the end of the frame: readers skip IsDestroyed() ones.
#include <algorithm>
#include <vector>

#include "platform/engine/Client.h"

namespace gb {

template <class T>
class ComponentRegistry {
 public:
  static ComponentRegistry& Of(Client& client) { return client.Get<ComponentRegistry<T>>(); }

  void Add(T* component) {
    if (std::find(items_.begin(), items_.end(), component) == items_.end()) items_.push_back(component);
  }
  void Remove(T* component) { std::erase(items_, component); }
  const std::vector<T*>& Items() const { return items_; }

 private:
  std::vector<T*> items_;
};

}  // namespace gb
