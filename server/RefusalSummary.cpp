/*
 * Turns running refusal totals into at most one log line per interval. A Tick that gets past the
 * time check takes the transport's admission report, subtracts the totals remembered from the last
 * such Tick, joins the non-zero differences into one line and remembers the new totals. Callers
 * pass totals and leave the subtraction to this code.
 */
#include "server/RefusalSummary.h"

#include <fmt/format.h>

#include "common/Log.h"

namespace gb::server {

void RefusalSummary::Tick(double now, EnetServerTransport& enet, const session::SessionServerCounters& sessions,
                          const ServerCounters& core) {
  // A negative last_ means no Tick has run yet, so the first one reports at once, with a span of
  // 0.0 s.
  if (last_ >= 0.0 && now - last_ < kEvery) return;
  const double span = last_ < 0.0 ? 0.0 : now - last_;
  last_ = now;
  const EnetServerTransport::AdmissionReport a = enet.TakeAdmissionReport();
  const std::uint64_t idle = core.refusals[static_cast<std::size_t>(Refusal::NoLogin)];
  std::string line;
  auto add = [&line](std::uint64_t n, const char* what) {
    if (n == 0) return;
    line += fmt::format("{}{} {}", line.empty() ? "" : "; ", n, what);
  };
  // This assigns the line instead of appending, so it must come before the add calls.
  if (a.refused > 0) {
    line = fmt::format("{} connection attempts dropped (over a host's limits) from {} host{}, most from {} ({})",
                       a.refused, a.hosts, a.hosts == 1 ? "" : "s", a.topHost, a.topRefused);
  }
  add(sessions.busy - sessions_.busy, "connections refused (too many key exchanges from their host)");
  add(sessions.wrongVersion - sessions_.wrongVersion, "clients of another version refused");
  add(sessions.brokenGreetings - sessions_.brokenGreetings, "connections closed (no greeting)");
  add(sessions.timedOut - sessions_.timedOut, "key exchanges not finished in time");
  add(sessions.packets.Dropped() - sessions_.packets.Dropped(), "sealed packets dropped (forged, repeated or old)");
  add(idle - idleLogins_, "connections closed (no login in time)");
  // Stored even when nothing is logged, so the next differences start from here.
  sessions_ = sessions;
  idleLogins_ = idle;
  if (line.empty()) return;
  ++lines_;
  log::Warning("Refused in the last {:.1f} s: {}", span, line);
}

}  // namespace gb::server
