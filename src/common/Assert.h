#pragma once
// Programmer errors: GB_ASSERT(cond, "message") reports and aborts through a replaceable
// handler. Untrusted input (packets, tables, files, command lines) never asserts; it
// returns a result and logs a warning.
#include <string_view>

namespace gb {

using AssertHandler = void (*)(std::string_view expression, std::string_view message, std::string_view file, int line);
void SetAssertHandler(AssertHandler handler);
[[noreturn]] void AssertFailed(std::string_view expression, std::string_view message, std::string_view file, int line);

}  // namespace gb

#define GB_ASSERT(cond, message)                                         \
  do {                                                                   \
    if (!(cond)) ::gb::AssertFailed(#cond, message, __FILE__, __LINE__); \
  } while (false)
