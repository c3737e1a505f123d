/*
 * Keeps the scene's characters findable by owner number, both directly and through the directory
 * that lower layers query.
 */
#include "characters/ActorManager.h"

#include "characters/Actor.h"
#include "platform/engine/Scene.h"

namespace gb {

ActorManager::ActorManager(Scene& scene) : scene_(scene) { CharacterDirectory::Of(scene).Serve(this); }

ActorManager::~ActorManager() {
  // The directory was made first, so it is still there while the scene's services go.
  if (auto* directory = scene_.Find<CharacterDirectory>()) directory->Serve(nullptr);
}

ActorManager& ActorManager::Instance(Scene& scene) { return scene.Get<ActorManager>(); }

// Needs a networked actor: before that OwnerId() is 0, and the entry would be filed under 0.
void ActorManager::ActorCreate(Actor& actor) { actorList[actor.OwnerId()] = Ref<Actor>(&actor); }

// With player 3 at 0 hit points, FindActor(3, false) gives null and FindActor(3, true) still gives
// the body.
Actor* ActorManager::FindActor(int owner_id, bool include_died) const {
  auto it = actorList.find(owner_id);
  if (it == actorList.end()) return nullptr;
  Actor* actor = it->second.get();
  if (actor == nullptr || actor->IsDestroyed()) return nullptr;
  if (include_died || !actor->Died()) return actor;
  return nullptr;
}

Component* ActorManager::CharacterOf(int owner_number) const { return FindActor(owner_number, true); }

}  // namespace gb
