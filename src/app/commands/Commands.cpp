/*
 * Keeps the exit code that subcommand callbacks set and RunCommandLine returns, and lets a command
 * split a server address and probe it before relying on it.
 */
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

bool ServerAnswers(const std::string& host, std::uint16_t port, double seconds) {
  const auto ms = static_cast<std::uint32_t>(seconds * 1000.0);
  EnetClientTransport transport(host, port, ms);
  if (!transport.Connect()) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  std::vector<TransportEvent> events;
  while (std::chrono::steady_clock::now() < deadline) {
    transport.Poll(events);
    for (const TransportEvent& e : events) {
      // A disconnect before any connect ends the wait early.
      if (e.type == TransportEvent::Type::Disconnected) return false;
      if (e.type == TransportEvent::Type::Connected) {
        transport.Disconnect();
        return true;
      }
    }
    events.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace gb::app
