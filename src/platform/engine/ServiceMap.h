#pragma once
// A typed map of owned singletons: one instance per type, made on first request, kept in
// creation order and destroyed in reverse order. Scenes use it for per-scene registries
// (the physics world, the actor registry), the Client for per-client state (the account,
// the data tables) and the installed platform backends.
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "common/Assert.h"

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
    for (const auto& e : entries_) {
      if (e.type == std::type_index(typeid(T))) return static_cast<T*>(e.object.get());
    }
    return nullptr;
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
    entries_.push_back({std::type_index(typeid(T)), std::shared_ptr<void>(std::move(object))});
    return *raw;
  }

  template <class T>
  void Remove() {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->type == std::type_index(typeid(T))) {
        auto keep = std::move(it->object);  // destroyed after the entry is gone
        entries_.erase(it);
        return;
      }
    }
  }

  void Clear() {
    while (!entries_.empty()) {
      auto keep = std::move(entries_.back().object);
      entries_.pop_back();
    }
  }

 private:
  struct Entry {
    std::type_index type;
    std::shared_ptr<void> object;
  };
  Owner& owner_;
  std::vector<Entry> entries_;
};

}  // namespace gb
