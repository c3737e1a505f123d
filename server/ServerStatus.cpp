/*
 * Turns the server's running totals into one line per interval. Line subtracts the snapshot of the
 * previous call from the current counters, divides the message counts by the time between, and
 * then stores the new snapshot, so each call moves the start of the next interval.
 */
#include "server/ServerStatus.h"

#include <fmt/format.h>

#include "server/RoomServer.h"

namespace gb::server {

std::string ServerStatus::Line(const RoomServer& core, double now) {
  const ServerCounters& c = core.Counters();
  if (lastAt_ < 0.0) {
    lastAt_ = now;
    last_ = ServerCounters{};
  }
  // Falls back to 1 second when no time has passed, so the rates do not divide by zero. 300
  // messages over 60 s print as 5 per second.
  const double seconds = now > lastAt_ ? now - lastAt_ : 1.0;
  std::string refused;
  // Kinds without a new refusal are left out of the list.
  for (std::size_t i = 0; i < c.refusals.size(); ++i) {
    const std::uint64_t n = c.refusals[i] - last_.refusals[i];
    if (n == 0) continue;
    refused += fmt::format("{}{} {}", refused.empty() ? "" : ", ", RefusalName(static_cast<Refusal>(i)), n);
  }
  if (c.notSent > last_.notSent)
    refused += fmt::format("{}not sent {}", refused.empty() ? "" : ", ", c.notSent - last_.notSent);
  // Streams shed by a server that fell behind: the first sign it has more load than it holds.
  const std::uint64_t shed = c.StreamsDropped() - last_.StreamsDropped();
  std::string line = fmt::format(
      "Status: {} rooms, {} players, {} connections; {:.0f} messages in/s, {:.0f} out/s; {} logins; refused: {}{}{}",
      core.RoomCount(), core.PlayerCount(), core.PeerCount(),
      static_cast<double>(c.messagesIn - last_.messagesIn) / seconds,
      static_cast<double>(c.messagesOut - last_.messagesOut) / seconds, c.logins - last_.logins,
      refused.empty() ? "none" : refused,
      shed == 0 ? std::string()
                : fmt::format("; streams shed (server behind): {:.0f}/s", static_cast<double>(shed) / seconds),
      core.FlushStretch() > 1.0
          ? fmt::format("; streams wait {:.0f} ms", core.Config().flushInterval * core.FlushStretch() * 1000.0)
          : std::string());
  last_ = c;
  lastAt_ = now;
  return line;
}

}  // namespace gb::server
