/*
 * Switches a copy on and off around its time in use; the delayed return is a scene sequence that
 * runs the immediate one.
 */
#include "data/CacheObject.h"

#include <algorithm>

#include "data/CacheManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace gb {

void CacheObject::PopFromCache() {
  gameObject().SetActive(true);
  if (autoPushToCache) PushToCache(autoPushDuration);
}

void CacheObject::PushToCache() {
  gameObject().SetActive(false);
  CacheManager::PushCacheObject(scene(), resourceID, &gameObject());
}

void CacheObject::PushToCache(float delay) {
  Sequencer& sequences = scene().Sequences();
  // Handles of ended sequences are dropped first, so a copy reused many times does not pile them
  // up.
  std::erase_if(pendingPushes_, [&](SequenceHandle h) { return !sequences.IsRunning(h); });
  // Captures only `this` (no allocation); OnDestroy stops it if the component goes first.
  pendingPushes_.push_back(scene().StartSequence(gameObject(), delay, [this] {
    PushToCache();
    return -1.0f;
  }));
}

void CacheObject::OnDestroy() {
  for (SequenceHandle h : pendingPushes_) scene().Sequences().Stop(h);
  pendingPushes_.clear();
}

}  // namespace gb
