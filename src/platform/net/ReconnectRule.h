#pragma once
// ReconnectRule: the one rule by which every client (the menu of `gasbound play` and of
// every bot, `gasbound match`, `gasbound server --check`, `play --server`'s first contact)
// tries again when its server does not answer or the connection times out: attempts for
// `budget` seconds from the first failure, waiting `firstWait` before the second, twice as
// long before each next one (at most `longestWait`), then it gives up with the cause. A
// refusal (full, wrong version, login refused, ...) is an answer: it is not tried again.
//
//   ReconnectRule rule = ReconnectRule::ForClients();
//   if (rule.Retries(cause)) if (auto wait = rule.WaitBefore(attempt, since_first_failure)) ...
#include <algorithm>
#include <optional>

#include "platform/net/NetTypes.h"

namespace gb {

struct ReconnectRule {
  double budget = 10.0;
  double firstWait = 0.5;
  double longestWait = 4.0;
  // How long one attempt waits for an answer (the transport's connect time-out).
  double attemptTimeout = 2.0;

  // The rule every client follows.
  static ReconnectRule ForClients() { return ReconnectRule{}; }

  // Whether a connection that ended so is tried again.
  static bool Retries(DisconnectCause cause) {
    return cause == DisconnectCause::ConnectFailed || cause == DisconnectCause::TimedOut;
  }

  // The wait before retry number `retry` (0: the first retry), `elapsed` seconds after the
  // first failure; the last one is cut so it starts when the budget ends. None once the
  // budget is spent.
  std::optional<double> WaitBefore(int retry, double elapsed) const {
    const double left = budget - elapsed;
    if (left <= 1e-6) return std::nullopt;
    double wait = firstWait;
    for (int i = 0; i < retry && wait < longestWait; ++i) wait *= 2.0;
    return std::min({wait, longestWait, left});
  }
};

}  // namespace gb
