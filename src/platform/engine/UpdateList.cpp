/*
 * Keeps the entries in a vector sorted by unique order, so lookups are binary searches. Adding or
 * removing an entry bumps version_, which tells VisitBelow that its index may be stale. Calls to
 * Add or Remove that change nothing leave it alone.
 */
#include "platform/engine/UpdateList.h"

namespace gb {

std::size_t UpdateList::LowerBound(std::uint64_t order) const {
  const auto it = std::lower_bound(items_.begin(), items_.end(), order,
                                   [](const Entry& e, std::uint64_t o) { return e.order < o; });
  return static_cast<std::size_t>(it - items_.begin());
}

// Works even if the entry with this order is gone: after visiting 3 in {1, 3, 5} it gives index 2,
// or 1 if 3 was removed meanwhile.
std::size_t UpdateList::UpperBound(std::uint64_t order) const {
  const auto it = std::upper_bound(items_.begin(), items_.end(), order,
                                   [](std::uint64_t o, const Entry& e) { return o < e.order; });
  return static_cast<std::size_t>(it - items_.begin());
}

void UpdateList::Add(std::uint64_t order, Component* component) {
  // Components are mostly enabled in creation order: appending is the common case.
  if (items_.empty() || items_.back().order < order) {
    items_.push_back({order, component});
    ++version_;
    return;
  }
  const std::size_t at = LowerBound(order);
  // The order alone identifies a duplicate, so each component needs its own.
  if (at < items_.size() && items_[at].order == order) return;
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), Entry{order, component});
  ++version_;
}

void UpdateList::Remove(std::uint64_t order, Component* component) {
  const std::size_t at = LowerBound(order);
  if (at == items_.size() || items_[at].order != order || items_[at].component != component) return;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
  ++version_;
}

bool UpdateList::Contains(std::uint64_t order, Component* component) const {
  const std::size_t at = LowerBound(order);
  return at < items_.size() && items_[at].order == order && items_[at].component == component;
}

void UpdateList::Clear() {
  items_.clear();
  // Makes a running visit search again, get index 0 in the empty list and stop.
  ++version_;
}

}  // namespace gb
