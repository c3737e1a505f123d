#pragma once
// DedicatedServer: `gasbound server`: the room server with its account database on ENet,
// pumped on this thread until Stop() (the signal handler's flag) is set.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "server/ServerConfig.h"

namespace gb::server {

// The port a room server listens on unless told otherwise; `gasbound play`'s own server
// listens there too, so that a second window on this computer finds it.
inline constexpr std::uint16_t kDefaultPort = 7350;

struct DedicatedOptions {
  std::string bind = "127.0.0.1";
  std::uint16_t port = kDefaultPort;
  // A SQLite path, or a PostgreSQL connection URI (postgresql://...) the servers of a
  // cluster share.
  std::string database = "gasbound-accounts.db";
  // HOST:PORT clients reach this server at: with a PostgreSQL database, the server joins
  // the directory there (empty: it does not).
  std::string advertise;
  // The cluster key's file (owner-only); empty: the key kept in the database.
  std::string clusterKeyFile;
  // The HTTP health endpoints' port (-1: none).
  int healthPort = -1;
  // The server's identity key (made on first start); empty: gasbound-server.key beside
  // the database.
  std::string keyFile;
  ServerConfig config;
  // Seconds between two status lines in the log (0: none).
  double statusInterval = 60.0;
  // Called once the port is bound, with the port (useful with port 0).
  std::function<void(std::uint16_t)> onListening;
};

// Returns the process exit code: 0 after a clean stop, 1 when it could not start.
int RunDedicatedServer(const DedicatedOptions& options, const std::atomic<bool>& stop);

// Where the identity key lives when no --key names it: beside the database.
std::string KeyFileFor(const DedicatedOptions& options);

}  // namespace gb::server
