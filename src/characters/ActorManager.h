#pragma once
// ActorManager: the scene's registry of characters by owner player number. It is a
// service of the scene (Instance(scene)), made on first use and gone with the scene, so
// every scene starts empty and clients in one process never share one.
// Entries are only added: a destroyed character stays as an entry that lookups treat as
// absent, so Count() is the number of characters registered in this scene so far (the
// match controller uses it as the match's total). Its map is the scene's only one: the
// layers below the characters read it through the scene's CharacterDirectory, which it
// serves from its making to its end.
#include <map>

#include "platform/engine/Ref.h"
#include "rules/CharacterDirectory.h"

namespace gb {

class Actor;
class Component;
class Scene;

class ActorManager : public CharacterDirectory::Source {
 public:
  explicit ActorManager(Scene& scene);
  ~ActorManager();
  ActorManager(const ActorManager&) = delete;
  ActorManager& operator=(const ActorManager&) = delete;

  static ActorManager& Instance(Scene& scene);

  // A second character under a number already taken replaces the first in lookups (one
  // character per client per scene in play); the count does not grow.
  void ActorCreate(Actor& actor);
  // None when there is no entry or its object is gone; dead characters only with include_died.
  Actor* FindActor(int owner_id, bool include_died) const;
  int Count() const { return static_cast<int>(actorList.size()); }

  // For the directory: FindActor, the dead included.
  Component* CharacterOf(int owner_number) const override;

  std::map<int, Ref<Actor>> actorList;

 private:
  Scene& scene_;
};

}  // namespace gb
