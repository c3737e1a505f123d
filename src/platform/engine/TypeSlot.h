#pragma once
// TypeSlot<T>(): a small number for each type, the same for the whole process and never
// reused, so per-type tables (a scene's component groups, the services of a client or a
// scene) are arrays indexed by it instead of searches that compare type names.
#include <cstddef>
#include <type_traits>

namespace gb {

namespace detail {
std::size_t NextTypeSlot();
}  // namespace detail

template <class T>
std::size_t TypeSlot() {
  if constexpr (!std::is_same_v<T, std::remove_cv_t<T>>) {
    return TypeSlot<std::remove_cv_t<T>>();
  } else {
    static const std::size_t slot = detail::NextTypeSlot();
    return slot;
  }
}

}  // namespace gb
