#pragma once
// ActorManager: the scene's registry of characters by owner player number. It is a
// service of the scene (Instance(scene)), made on first use and gone with the scene, so
// every scene starts empty and clients in one process never share one.
// Entries are only added: a destroyed character stays as an entry that lookups treat as
// absent, so Count() is the number of characters registered in this scene so far (the
// match controller uses it as the match's total).
#include <map>

#include "platform/engine/Ref.h"

namespace gb {

class Actor;
class Scene;

class ActorManager {
 public:
  static ActorManager& Instance(Scene& scene);

  // A second character under a number already taken replaces the first in lookups (one
  // character per client per scene in play); the count does not grow. The character is
  // entered in the scene's CharacterDirectory too.
  void ActorCreate(Actor& actor);
  // None when there is no entry or its object is gone; dead characters only with include_died.
  Actor* FindActor(int owner_id, bool include_died) const;
  int Count() const { return static_cast<int>(actorList.size()); }

  std::map<int, Ref<Actor>> actorList;
};

}  // namespace gb
