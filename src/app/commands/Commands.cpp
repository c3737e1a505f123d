#include "app/commands/Commands.h"

#include <chrono>
#include <thread>
#include <vector>

#include "platform/net/EnetClientTransport.h"

namespace gb::app {

// Here rather than in main.cpp, so that tests can run a command's callback.
int& ExitCode() {
  // Starts at 0 and is not reset between runs in one process.
  static int code = 0;
  return code;
}

bool ParseHostPort(const std::string& text, std::string& host, std::uint16_t& port) {
  // The last colon splits, so "::1:7777" gives host "::1" and port 7777.
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = text.substr(0, colon);
  try {
    std::size_t used = 0;
    const int p = std::stoi(text.substr(colon + 1), &used);
    // stoi stops at the first non-digit, so "80x" uses 2 of 3 characters and fails; host is
    // already overwritten by then.
    if (used != text.size() - colon - 1 || p <= 0 || p > 65535) return false;
    port = static_cast<std::uint16_t>(p);
  } catch (...) {
    return false;
  }
  return true;
}

}  // namespace gb::app
