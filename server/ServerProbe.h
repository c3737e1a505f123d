#pragma once
// ServerProbe: `gasbound server --check HOST:PORT`. Logs in as a probe, creates a hidden
// room, joins it with a second connection, makes one buffered remote call and one
// state-stream round trip, leaves, and reports the round-trip time or the failing step
// with its likely cause. It logs in as platform "probe", which the account service answers
// without storing anything: a check every minute leaves the database as it was.
#include <cstdint>
#include <string>

namespace gb::server {

struct ProbeResult {
  bool ok = false;
  std::string failedStep;  // when not ok
  std::string cause;       // the likely cause, for the operator
  double roundTripMs = 0.0;
};

// The server's key is checked against the one kept for the address in the operator's
// profile (kept on first contact); `trust_new_key` accepts and keeps a changed one. No step
// takes longer than `step_timeout_seconds`: the first contact's tries by the clients' rule
// (ReconnectRule) stop there too.
ProbeResult RunServerProbe(const std::string& host, std::uint16_t port, const std::string& version,
                           double step_timeout_seconds = 5.0, bool trust_new_key = false);

}  // namespace gb::server
