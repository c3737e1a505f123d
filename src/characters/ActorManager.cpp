#include "characters/ActorManager.h"

#include "characters/Actor.h"
#include "platform/engine/Scene.h"
#include "rules/CharacterDirectory.h"

namespace gb {

ActorManager& ActorManager::Instance(Scene& scene) { return scene.Get<ActorManager>(); }

void ActorManager::ActorCreate(Actor& actor) {
  actorList[actor.OwnerId()] = Ref<Actor>(&actor);
  // The layers below the characters find it there (a gun its holder, the damage entry a shooter).
  CharacterDirectory::Of(actor.scene()).Enter(actor.OwnerId(), actor);
}

Actor* ActorManager::FindActor(int owner_id, bool include_died) const {
  auto it = actorList.find(owner_id);
  if (it == actorList.end()) return nullptr;
  Actor* actor = it->second.get();
  if (actor == nullptr || actor->IsDestroyed()) return nullptr;
  if (include_died || !actor->Died()) return actor;
  return nullptr;
}

}  // namespace gb
