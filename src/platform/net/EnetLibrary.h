#pragma once
// ENet's process-wide initialisation, counted: the first transport initialises the
// library, the last one to go deinitialises it.
#include <cstdint>

namespace gb {

// The data of a disconnect the client meant (it closed); any other (0, a time-out) is a
// lost link, for which the server keeps the seat a while.
inline constexpr std::uint32_t kDisconnectMeant = 1;

class EnetLibrary {
 public:
  EnetLibrary();
  ~EnetLibrary();
  EnetLibrary(const EnetLibrary&) = delete;
  EnetLibrary& operator=(const EnetLibrary&) = delete;
  bool Ok() const { return ok_; }

 private:
  bool ok_ = false;
};

}  // namespace gb
