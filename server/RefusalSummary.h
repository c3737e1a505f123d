#pragma once
// RefusalSummary: what the server turned away, told in the log at most once a second as
// one line, however fast it comes: connection attempts dropped per host (HostAdmission),
// key exchanges refused, broken or timed out, sealed packets dropped, connections closed
// for not logging in. A flood writes a line a second, not a line a connection.
#include <cstdint>

#include "platform/net/EnetServerTransport.h"
#include "platform/net/session/SealedServerTransport.h"
#include "server/ServerCounters.h"

namespace gb::server {

class RefusalSummary {
 public:
  static constexpr double kEvery = 1.0;
  // Logs the line when a second has passed since the last one and anything was refused.
  void Tick(double now, EnetServerTransport& enet, const session::SessionServerCounters& sessions,
            const ServerCounters& core);
  std::uint64_t LinesWritten() const { return lines_; }

 private:
  double last_ = -1.0;
  session::SessionServerCounters sessions_;
  std::uint64_t idleLogins_ = 0;
  std::uint64_t lines_ = 0;
};

}  // namespace gb::server
