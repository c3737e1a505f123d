#pragma once
// A typed map of owned singletons: one instance per type, made on first request, kept in
// creation order and destroyed in reverse order. Scenes use it for per-scene registries
// (the physics world, the actor registry), the Client for per-client state (the account,
// the data tables) and the installed platform backends. Components ask for services
// every frame, so finding one is an array look-up by the type's slot (TypeSlot.h).
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/Assert.h"
#include "platform/engine/TypeSlot.h"

namespace gb {

template <class Owner>
class ServiceMap {
 public:
  explicit ServiceMap(Owner& owner) : owner_(owner) {}
  ServiceMap(const ServiceMap&) = delete;
  ServiceMap& operator=(const ServiceMap&) = delete;
  ~ServiceMap() { Clear(); }

  template <class T>
  T* Find() const {
    const std::size_t slot = TypeSlot<T>();
    return slot < bySlot_.size() ? static_cast<T*>(bySlot_[slot]) : nullptr;
  }

  // The instance of T, made now if there is none: from the owner when T takes one
  // (T(Owner&)), else default-constructed. Abstract types must be installed first.
  template <class T>
  T& Get() {
    if (T* found = Find<T>()) return *found;
    if constexpr (std::is_constructible_v<T, Owner&>) {
      return Install<T>(std::make_unique<T>(owner_));
    } else if constexpr (std::is_default_constructible_v<T>) {
      return Install<T>(std::make_unique<T>());
    } else {
      GB_ASSERT(false, "service of an abstract type was asked for before it was installed");
      std::abort();
    }
  }

  // Replaces any instance of T.
  template <class T>
  T& Install(std::unique_ptr<T> object) {
    T* raw = object.get();
    Remove<T>();
    const std::size_t slot = TypeSlot<T>();
    entries_.push_back({slot, std::shared_ptr<void>(std::move(object))});
    if (slot >= bySlot_.size()) bySlot_.resize(slot + 1, nullptr);
    bySlot_[slot] = raw;
    return *raw;
  }

  template <class T>
  void Remove() {
    const std::size_t slot = TypeSlot<T>();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->slot == slot) {
        auto keep = std::move(it->object);  // destroyed after the entry is gone
        entries_.erase(it);
        bySlot_[slot] = nullptr;
        return;
      }
    }
  }

  void Clear() {
    while (!entries_.empty()) {
      auto keep = std::move(entries_.back().object);
      bySlot_[entries_.back().slot] = nullptr;
      entries_.pop_back();
    }
  }

 private:
  struct Entry {
    std::size_t slot;
    std::shared_ptr<void> object;
  };
  Owner& owner_;
  std::vector<Entry> entries_;  // creation order: destroyed last first
  std::vector<void*> bySlot_;   // by type slot; null where there is none
};

}  // namespace gb
