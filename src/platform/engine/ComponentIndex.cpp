/*
 * Keeps one update list per component class and one remembered query per asked class. Lists are
 * emptied but not dropped, because queries hold raw pointers to them.
 */
#include "platform/engine/ComponentIndex.h"

namespace gb {

void ComponentIndex::Add(std::size_t type_slot, std::uint64_t order, Component* component) {
  if (type_slot >= groups_.size()) groups_.resize(type_slot + 1);
  std::unique_ptr<UpdateList>& group = groups_[type_slot];
  if (!group) {
    group = std::make_unique<UpdateList>();
    // Each query reads made_ onward from its own seen mark, so this entry is how earlier queries
    // learn of the group.
    made_.push_back(group.get());
  }
  group->Add(order, component);
}

void ComponentIndex::Remove(std::size_t type_slot, std::uint64_t order, Component* component) {
  if (type_slot < groups_.size() && groups_[type_slot]) groups_[type_slot]->Remove(order, component);
}

void ComponentIndex::Clear() {
  // Keep the groups (and what queries learnt about them); only their members go.
  for (auto& group : groups_) {
    if (group) group->Clear();
  }
}

ComponentIndex::Query& ComponentIndex::QueryFor(std::size_t type_slot) {
  if (type_slot >= queries_.size()) queries_.resize(type_slot + 1);
  if (!queries_[type_slot]) queries_[type_slot] = std::make_unique<Query>();
  return *queries_[type_slot];
}

}  // namespace gb
