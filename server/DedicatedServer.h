#pragma once
// DedicatedServer: `gasbound server`: the room server with its account database on ENet,
// pumped on this thread until Stop() (the signal handler's flag) is set.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "server/ServerConfig.h"

namespace gb::server {

struct DedicatedOptions {
  std::string bind = "127.0.0.1";
  std::uint16_t port = 7350;
  std::string database = "gasbound-accounts.db";
  ServerConfig config;
  // Seconds between two status lines in the log (0: none).
  double statusInterval = 60.0;
  // Called once the port is bound, with the port (useful with port 0).
  std::function<void(std::uint16_t)> onListening;
};

// Returns the process exit code: 0 after a clean stop, 1 when it could not start.
int RunDedicatedServer(const DedicatedOptions& options, const std::atomic<bool>& stop);

}  // namespace gb::server
