#pragma once
// UpdateList: the components of a scene that take one per-frame hook (Start, Update or
// LateUpdate), kept in the scene's update order so that the frame visits only those and
// not every component of every object. The scene adds a component when it becomes live
// (OnEnable) and removes it when it stops (OnDisable), so a static level piece, a
// disabled component or an inactive object costs nothing per frame.
//
// Each entry carries the component's update order, a number the scene hands out as
// components are added (creation order), so the list stays sorted and inserting or
// removing is a binary search.
//
// Visit may run while hooks add and remove entries: a component removed before the visit
// reaches it is not visited; one added behind the visit's position is visited in turn;
// none whose order is at or above `limit` is visited, so components made during the pass
// wait for the next frame, as they always have.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace gb {

class Component;

class UpdateList {
 public:
  struct Entry {
    std::uint64_t order;
    Component* component;
  };

  // Adding a listed component or removing an unlisted one does nothing.
  void Add(std::uint64_t order, Component* component);
  void Remove(std::uint64_t order, Component* component);
  bool Contains(std::uint64_t order, Component* component) const;
  void Clear();

  std::size_t Size() const { return items_.size(); }
  const std::vector<Entry>& Items() const { return items_; }

  // Calls visit(Component*) for every entry with order below `limit`, in order.
  template <class Visit>
  void VisitBelow(std::uint64_t limit, Visit&& visit) {
    std::size_t i = 0;
    while (i < items_.size()) {
      const Entry entry = items_[i];
      if (entry.order >= limit) break;
      const std::uint64_t version = version_;
      visit(entry.component);
      // The list changed under the hook: find the first entry after the one visited.
      i = version == version_ ? i + 1 : UpperBound(entry.order);
    }
  }

 private:
  std::size_t LowerBound(std::uint64_t order) const;
  std::size_t UpperBound(std::uint64_t order) const;

  std::vector<Entry> items_;
  std::uint64_t version_ = 0;
};

}  // namespace gb
