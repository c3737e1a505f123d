#pragma once
// ComponentIndex: a scene's components grouped by class, so that Scene::FindComponent<T>
// and FindComponents<T> look only at the groups whose class is T or derives from it
// instead of testing every component of the scene (a level holds thousands; the HUD and
// the bots ask every frame).
//
// Each group is kept in update order (creation order, see Scene.h), and a query merges
// its groups by that order, so results come in the order the components were added, as a
// scan of the whole scene would give them. Which groups answer a query for T is decided
// once per group, by a dynamic_cast of one member, and remembered.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/TypeSlot.h"
#include "platform/engine/UpdateList.h"

namespace gb {

class Component;

class ComponentIndex {
 public:
  // Groups and remembered answers are by TypeSlot (TypeSlot.h) of the class.
  // `order` must be above every order already in the component's group.
  void Add(std::size_t type_slot, std::uint64_t order, Component* component);
  void Remove(std::size_t type_slot, std::uint64_t order, Component* component);
  void Clear();

  // The groups whose class is T or derives from T (T answers the same for every member of
  // one class).
  template <class T>
  const std::vector<const UpdateList*>& GroupsOf() {
    Query& query = QueryFor(TypeSlot<T>());
    for (; query.seen < made_.size(); ++query.seen) query.undecided.push_back(made_[query.seen]);
    if (!query.undecided.empty()) {
      std::erase_if(query.undecided, [&query](const UpdateList* group) {
        if (group->Size() == 0) return false;  // decided once it has a member
        if (dynamic_cast<T*>(group->Items().front().component) != nullptr) query.matches.push_back(group);
        return true;
      });
    }
    return query.matches;
  }

 private:
  struct Query {
    std::vector<const UpdateList*> matches;
    std::vector<const UpdateList*> undecided;
    std::size_t seen = 0;  // entries of made_ looked at
  };
  Query& QueryFor(std::size_t type_slot);

  // By type slot; null for classes this scene has not seen.
  std::vector<std::unique_ptr<UpdateList>> groups_;
  std::vector<const UpdateList*> made_;  // the groups in the order they were made
  std::vector<std::unique_ptr<Query>> queries_;
};

}  // namespace gb
