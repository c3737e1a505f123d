/*
 * Passes a failed assertion to the installed handler, if any, then logs it and aborts.
 */
#include "common/Assert.h"

#include <cstdio>
#include <cstdlib>

#include "common/Log.h"

namespace gb {
namespace {
AssertHandler g_handler = nullptr;
}

void SetAssertHandler(AssertHandler handler) { g_handler = handler; }

void AssertFailed(std::string_view expression, std::string_view message, std::string_view file, int line) {
  // A handler that returns does not prevent the abort below.
  if (g_handler != nullptr) g_handler(expression, message, file, line);
  log::Error("assertion failed: {} ({}) at {}:{}", expression, message, file, line);
  std::abort();
}

}  // namespace gb
