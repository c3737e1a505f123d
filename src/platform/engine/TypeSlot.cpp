/*
 * Hands out type slots from 0 upwards, atomically across threads.
 */
#include "platform/engine/TypeSlot.h"

#include <atomic>

namespace gb::detail {

std::size_t NextTypeSlot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

}  // namespace gb::detail
