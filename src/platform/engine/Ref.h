#pragma once
// Ref<T>: a weak reference to an engine object (GameObject or Component). It turns null
// once the object is really destroyed (at the end of the frame Destroy was called in),
// so a stale reference is detected instead of reaching freed memory.
#include <memory>

namespace gb {

// Base of everything a Ref can point at: carries the life token that Refs watch.
class RefTarget {
 public:
  RefTarget() : life_(std::make_shared<char>(0)) {}
  RefTarget(const RefTarget&) = delete;
  RefTarget& operator=(const RefTarget&) = delete;
  virtual ~RefTarget() = default;

  const std::shared_ptr<char>& LifeToken() const { return life_; }

 private:
  std::shared_ptr<char> life_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)
  Ref(T* target)          // NOLINT(google-explicit-constructor)
      : ptr_(target) {
    if (target != nullptr) life_ = target->LifeToken();
  }
  template <class U>
  Ref(const Ref<U>& other)  // NOLINT(google-explicit-constructor)
      : Ref(static_cast<T*>(other.get())) {}

  T* get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }
  void reset() {
    ptr_ = nullptr;
    life_.reset();
  }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<char> life_;
};

}  // namespace gb
