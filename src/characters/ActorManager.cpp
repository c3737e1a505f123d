/*
 * Registration overwrites by owner number, and whether a character still exists is checked only at
 * lookup.
 */
#include "characters/ActorManager.h"

#include "characters/Actor.h"
#include "platform/engine/Scene.h"

namespace gb {

ActorManager& ActorManager::Instance(Scene& scene) { return scene.Get<ActorManager>(); }

// Actor::Awake sets netView before this call; without one OwnerId gives 0, so such characters
// replace each other under key 0.
void ActorManager::ActorCreate(Actor& actor) { actorList[actor.OwnerId()] = Ref<Actor>(&actor); }

Actor* ActorManager::FindActor(int owner_id, bool include_died) const {
  auto it = actorList.find(owner_id);
  if (it == actorList.end()) return nullptr;
  Actor* actor = it->second.get();
  if (actor == nullptr || actor->IsDestroyed()) return nullptr;
  if (include_died || !actor->Died()) return actor;
  return nullptr;
}

}  // namespace gb
