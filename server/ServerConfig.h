#pragma once
// The room server's limits and settings; `gasbound server` fills them from its flags and
// config file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/ConstData.h"

namespace gb::server {

struct ServerConfig {
  // The game version the account service accepts.
  std::string gameVersion = ConstData::Version;
  std::size_t maxMessageBytes = 8 * 1024;
  int maxPlayersPerRoom = 64;  // a room asking for 0 or more gets this
  std::size_t maxRooms = 1000;
  std::size_t maxPeers = 4000;
  // Per-peer message budget: a steady rate and the burst above it.
  double messagesPerSecond = 500.0;
  double messageBurst = 1000.0;
};

}  // namespace gb::server
