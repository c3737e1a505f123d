/*
 * Runs the room server as a process of its own: it opens the accounts, binds the port, hands both
 * to a host and pumps that host until the stop flag is set. Startup failures return 1 before the
 * loop begins. The host owns the transport but only borrows the accounts.
 */
#include "server/DedicatedServer.h"

#include <chrono>
#include <memory>
#include <thread>

#include "common/Log.h"
#include "platform/net/EnetServerTransport.h"
#include "server/AccountService.h"
#include "server/ServerHost.h"
#include "server/ServerStatus.h"

namespace gb::server {

int RunDedicatedServer(const DedicatedOptions& options, const std::atomic<bool>& stop) {
  auto accounts = AccountService::Open(options.database, options.config.gameVersion);
  if (!accounts) return 1;
  auto transport = std::make_unique<EnetServerTransport>();
  // ENet refuses much larger packets itself; the core counts those it still sees.
  if (!transport->Bind(options.bind, options.port, options.config.maxPeers, options.config.maxMessageBytes * 2)) {
    return 1;
  }
  // Taken before the move below: the host owns the transport from then on, and this reference
  // still reaches it for the final disconnect.
  EnetServerTransport& enet = *transport;
  const std::uint16_t port = enet.Port();
  ServerHost host(std::move(transport), options.config, accounts.get());
  log::Info("Room server for version {} listening on {}:{} (accounts in {})", options.config.gameVersion, options.bind,
            port, options.database);
  if (options.onListening) options.onListening(port);
  const auto start = std::chrono::steady_clock::now();
  ServerStatus status;
  status.Line(host.Core(), 0.0);
  double nextStatus = options.statusInterval;
  while (!stop.load()) {
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    host.Pump(now, host.WaitLimitMs(now, 5));
    const double pumped = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Sleeps only for what is left of the interval. With an interval of 0.020 s, a pump from
    // 10.000 to 10.005 sleeps 0.015 s; one that overran does not sleep.
    if (pumped < now + host.PumpInterval()) {
      std::this_thread::sleep_for(std::chrono::duration<double>(now + host.PumpInterval() - pumped));
    }
    if (options.statusInterval > 0 && now >= nextStatus) {
      log::Info("{}", status.Line(host.Core(), now));
      // Counted from now, so a late line delays the next instead of causing a burst: with 60 s, a
      // line at 60.02 is followed at 120.02.
      nextStatus = now + options.statusInterval;
    }
  }
  // Logged before Shutdown, while the rooms and connections can still be counted.
  const auto& c = host.Core().Counters();
  log::Info("Stopping: {} rooms, {} connections closed; {} logins, {} refused messages", host.Core().RoomCount(),
            host.Core().PeerCount(), c.logins, c.TotalRefused());
  host.Shutdown();
  enet.DisconnectAll(200);
  accounts.reset();
  log::Info("Server stopped; account database closed");
  return 0;
}

}  // namespace gb::server
