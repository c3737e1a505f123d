#pragma once
// Event<Args...>: a list of callbacks held by the object that raises it.
// - Raising an event with no listeners does nothing.
// - A listener may remove itself (or any other) while the event is being raised; a
//   removed listener is not called afterwards, even later in the same raise.
// - A listener added during a raise is first called by the next raise.
// Listeners are identified by the handle Add returns; consumers add themselves when they
// are created and remove themselves when they are destroyed.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace gb {

using EventHandle = std::uint64_t;

template <class... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;

  EventHandle Add(Callback callback) {
    const EventHandle handle = ++lastHandle_;
    listeners_.push_back({handle, std::move(callback)});
    return handle;
  }

  // Removes the listener; a handle that is not (or no longer) registered is ignored.
  void Remove(EventHandle handle) {
    for (auto& l : listeners_) {
      if (l.handle == handle) {
        l.handle = 0;
        l.callback = nullptr;
      }
    }
    if (raising_ == 0) Compact();
  }

  void Clear() {
    for (auto& l : listeners_) {
      l.handle = 0;
      l.callback = nullptr;
    }
    if (raising_ == 0) Compact();
  }

  bool HasListeners() const {
    for (const auto& l : listeners_) {
      if (l.handle != 0) return true;
    }
    return false;
  }

  void Raise(Args... args) {
    ++raising_;
    const std::size_t count = listeners_.size();
    for (std::size_t i = 0; i < count; ++i) {
      // Copy: the callback may remove itself, which clears the stored function.
      if (listeners_[i].handle == 0) continue;
      Callback cb = listeners_[i].callback;
      cb(args...);
    }
    if (--raising_ == 0) Compact();
  }

 private:
  struct Listener {
    EventHandle handle;
    Callback callback;
  };

  void Compact() {
    std::erase_if(listeners_, [](const Listener& l) { return l.handle == 0; });
  }

  std::vector<Listener> listeners_;
  EventHandle lastHandle_ = 0;
  int raising_ = 0;
};

}  // namespace gb
