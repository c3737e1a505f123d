/*
 * The count, the success flag and the ENet calls share one mutex, so a constructor sees a finished
 * initialisation; a failed one is retried only after the count has returned to zero.
 */
#include "platform/net/EnetLibrary.h"

#include <enet/enet.h>

#include <mutex>

namespace gb {
namespace {
std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
int& Users() {
  static int n = 0;
  return n;
}
bool& Initialised() {
  static bool ok = false;
  return ok;
}
}  // namespace

EnetLibrary::EnetLibrary() {
  std::lock_guard lock(Mutex());
  if (Users()++ == 0) Initialised() = enet_initialize() == 0;
  ok_ = Initialised();
}

EnetLibrary::~EnetLibrary() {
  std::lock_guard lock(Mutex());
  if (--Users() == 0 && Initialised()) {
    enet_deinitialize();
    Initialised() = false;
  }
}

}  // namespace gb
