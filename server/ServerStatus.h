#pragma once
// ServerStatus: the dedicated server's periodic status line for its operator: rooms,
// players and connections now; messages in and out per second and refusals by kind since
// the last line.
#include <string>

#include "server/ServerCounters.h"

namespace gb::server {

class RoomServer;

class ServerStatus {
 public:
  // The line for the time since the last call (the first call: since `now` of the first).
  std::string Line(const RoomServer& core, double now);

 private:
  ServerCounters last_;
  double lastAt_ = -1.0;
};

}  // namespace gb::server
