/*
 * Tries to reach a server until one connection holds for a short moment, a failure is of a kind
 * that is not retried, or the rule allows no further wait. Each attempt builds its own transport
 * and polls it until there is an outcome; the loop in Reach puts the latest cause and the total
 * time so far into the report it may return. Both block the calling thread, sleeping between polls
 * and between attempts.
 */
#include "platform/net/ServerContact.h"

#include <chrono>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "common/Log.h"
#include "platform/net/EnetClientTransport.h"

namespace gb {
namespace {

using Clock = std::chrono::steady_clock;

// A server that refuses (full) says so right after the handshake: wait this long for it.
constexpr double kRefusalWindow = 0.3;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One attempt: the cause of its failure, or none when the connection held.
std::optional<DisconnectCause> Attempt(const std::string& host, std::uint16_t port, const ReconnectRule& rule) {
  // Seconds to whole milliseconds: an attemptTimeout of 2.5 becomes 2500.
  const auto timeout = static_cast<std::uint32_t>(rule.attemptTimeout * 1000.0);
  EnetClientTransport transport(host, port, 5000, timeout);
  if (!transport.Connect()) return DisconnectCause::ConnectFailed;
  std::vector<TransportEvent> events;
  std::optional<Clock::time_point> connectedAt;
  const auto start = Clock::now();
  // A bound of its own in case no event ever comes. It lies one second past the connect timeout
  // plus the refusal window, so a late connection can still sit out its window: with a timeout of
  // 2 s the loop ends after 3.3 s.
  while (Since(start) < rule.attemptTimeout + kRefusalWindow + 1.0) {
    events.clear();
    transport.Poll(events);
    for (const TransportEvent& e : events) {
      if (e.type == TransportEvent::Type::Connected) connectedAt = Clock::now();
      if (e.type == TransportEvent::Type::Disconnected) {
        // The close reason is only read once the link was up; a disconnect before that is a failed
        // connect whatever it carries.
        if (!connectedAt) return DisconnectCause::ConnectFailed;
        return e.closeReason == static_cast<std::uint32_t>(wire::CloseReason::ServerFull)
                   ? DisconnectCause::ServerFull
                   : DisconnectCause::ServerClosed;
      }
    }
    if (connectedAt && Since(*connectedAt) >= kRefusalWindow) {
      transport.Disconnect();
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return DisconnectCause::ConnectFailed;
}

}  // namespace

std::optional<DisconnectReport> ServerContact::Reach(const std::string& host, std::uint16_t port, const Say& say,
                                                     const ReconnectRule& rule) {
  const auto start = Clock::now();
  DisconnectReport report;
  report.address = host + ":" + std::to_string(port);
  for (int retry = 0;; ++retry) {
    const std::optional<DisconnectCause> failed = Attempt(host, port, rule);
    if (!failed) return std::nullopt;
    report.cause = *failed;
    report.seconds = Since(start);
    if (!ReconnectRule::Retries(report.cause)) return report;
    // The first failure asks with retry 0. No value means the rule gives up, and the last cause is
    // returned.
    const std::optional<double> wait = rule.WaitBefore(retry, report.seconds);
    if (!wait) return report;
    if (retry == 0) {
      const std::string line = fmt::format("{}; trying again for {:g} s", report.LogLine(), rule.budget);
      if (say) {
        say(line);
      } else {
        log::Warning("{}", line);
      }
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(*wait));
  }
}

}  // namespace gb
