#pragma once
// CacheObject: the component every poolable prefab carries. It remembers the resource id
// the pool made the copy for, switches the copy on when it leaves the pool and off when it
// goes back, and can send it back by itself after a delay (effects nobody returns set
// autoPushToCache). A delayed return is a timed sequence on the object: deactivating or
// destroying the object ends it, so a copy returned by other means first is not returned
// twice.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Sequencer.h"

namespace gb {

class CacheObject : public Component {
 public:
  // Called by the pool when the copy leaves it: activates it and, with autoPushToCache,
  // starts the return after autoPushDuration.
  void PopFromCache();
  // Deactivates the copy and gives it back to the pool of its scene now.
  void PushToCache();
  // Gives it back after `delay` seconds of game time (0 or less: the next frame).
  void PushToCache(float delay);

  void OnDestroy() override;

  int resourceID = 0;
  bool autoPushToCache = false;
  float autoPushDuration = 1.0f;

 private:
  // The delayed returns started by this component, stopped if it goes before its object.
  std::vector<SequenceHandle> pendingPushes_;
};

}  // namespace gb
