/*
 * Starts, runs and stops the room server on the calling thread. RunDedicatedServer opens the
 * accounts, the directory, the health endpoints and the network door in that order, and returns 1
 * at the first that fails. Its loop pumps the host and, on timers of their own, publishes rooms,
 * updates readiness and logs status. Once `stop` is set, the server first announces that it is
 * leaving, then closes its connections, and releases the account database last.
 */
#include "server/DedicatedServer.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "common/Log.h"
#include "platform/net/EnetServerTransport.h"
#include "platform/net/session/SealedServerTransport.h"
#include "platform/net/session/ServerIdentity.h"
#include "server/AccountService.h"
#include "server/ClusterDirectory.h"
#include "server/DatabaseProbe.h"
#include "server/HealthServer.h"
#include "server/PgConnection.h"
#include "server/RefusalSummary.h"
#include "server/SealedListener.h"
#include "server/ServerHost.h"
#include "server/ServerStatus.h"

namespace gb::server {

namespace {

// How often the loop hands its rooms to the directory and checks its readiness.
constexpr double kPublishSeconds = 0.25;
constexpr double kReadyCheckSeconds = 1.0;

// Null means either that no address is advertised or that joining failed; the caller tells the two
// apart by options.advertise.
std::unique_ptr<ClusterDirectory> JoinDirectory(const DedicatedOptions& options) {
  if (options.advertise.empty()) return nullptr;
  std::string error;
  auto dir = ClusterDirectory::Open(options.database, options.advertise, options.clusterKeyFile, error);
  if (!dir) log::Error("Cannot join the directory at {}: {}", RedactedUrl(options.database), error);
  return dir;
}

// Reads only what other threads found out: the loop never waits for a database here.
std::string WhyNotReady(const DatabaseProbe& accounts, const ClusterDirectory* dir, const RoomServer& core) {
  // The first reason found is the one reported; an empty string means ready.
  if (!accounts.Reachable()) return "the account database cannot be reached";
  if (dir != nullptr && !dir->Healthy()) return "the directory cannot be refreshed";
  if (core.PeerCount() >= core.Config().maxPeers) return "full";
  return {};
}

}  // namespace

std::string KeyFileFor(const DedicatedOptions& options) {
  if (!options.keyFile.empty()) return options.keyFile;
  // An in-memory or PostgreSQL database has no folder: the key goes to the working folder.
  const bool noFolder = options.database.empty() || options.database[0] == ':' || IsPostgresUrl(options.database);
  // "data/accounts.db" gives "data/gasbound-server.key". A bare "accounts.db" has an empty parent
  // path, so its key lands in the working folder too.
  return ((noFolder ? std::filesystem::path() : std::filesystem::path(options.database).parent_path()) /
          "gasbound-server.key")
      .string();
}

int RunDedicatedServer(const DedicatedOptions& options, const std::atomic<bool>& stop) {
  if (!options.advertise.empty() && !IsPostgresUrl(options.database)) {
    log::Error("--advertise needs a PostgreSQL --db (postgresql://...): the directory lives there");
    return 1;
  }
  auto accounts = AccountService::Open(options.database, options.config.gameVersion);
  if (!accounts) return 1;
  auto directory = JoinDirectory(options);
  if (!options.advertise.empty() && !directory) return 1;
  HealthServer health;
  std::unique_ptr<DatabaseProbe> accountsProbe;
  if (options.healthPort >= 0) {
    // Exists only with a health port; the readiness check in the loop tests the same option before
    // dereferencing it.
    accountsProbe = std::make_unique<DatabaseProbe>(options.database);
    std::string error;
    if (!health.Start(options.bind, static_cast<std::uint16_t>(options.healthPort), error)) {
      log::Error("{}", error);
      return 1;
    }
    log::Info("Health checks on http://{}:{}/healthz and /readyz", options.bind, health.Port());
  }
  std::string doorError;
  const std::string keyFile = KeyFileFor(options);
  auto door = SealedListener::Open(options.bind, options.port, options.config, keyFile, doorError);
  if (!door) {
    log::Error("Cannot start: {}", doorError);
    return 1;
  }
  // Asked of the door, since options.port may be 0 and the real port is known only after binding.
  const std::uint16_t port = door->Port();
  // The host takes over the transport but gets only a raw pointer to the accounts, as it does to
  // the directory below. The door stays in use here for its counters and the final disconnect.
  ServerHost host(door->TakeTransport(), options.config, accounts.get());
  if (directory) host.Core().SetCluster(directory.get());
  log::Info("Room server for version {} listening on {}:{} (accounts in {})", options.config.gameVersion, options.bind,
            port, accounts->Path());
  if (directory) log::Info("In the directory as {}", options.advertise);
  log::Info("Server key {} in {}: fingerprint {}", "Ed25519", keyFile, door->Fingerprint());
  // Runs on this thread before the first pump, so a callback that waits for the server to answer
  // would hold up the very loop that answers.
  if (options.onListening) options.onListening(port);
  const auto start = std::chrono::steady_clock::now();
  ServerStatus status;
  status.Line(host.Core(), 0.0);
  RefusalSummary refusals;
  // The first status line comes after a full interval, while publishing and the readiness check,
  // starting at 0, are due on the first pass.
  double nextStatus = options.statusInterval;
  double nextPublish = 0.0;
  double nextReadyCheck = 0.0;
  while (!stop.load()) {
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    host.Pump(now, host.WaitLimitMs(now, 5));
    const double pumped = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Sleeps off the rest of the interval: with one of 10 ms, a pump that took 4 ms leaves 6 ms. A
    // pump that overran goes straight on.
    if (pumped < now + host.PumpInterval()) {
      std::this_thread::sleep_for(std::chrono::duration<double>(now + host.PumpInterval() - pumped));
    }
    if (directory && now >= nextPublish) {
      const RoomServer& core = host.Core();
      // Load is the share of peer places taken: 50 peers of 200 give 0.25. Without the casts,
      // integer division would make it 0.
      directory->Publish(core.RoomSummaries(), static_cast<int>(core.PlayerCount()), static_cast<int>(core.PeerCount()),
                         static_cast<double>(core.PeerCount()) / static_cast<double>(core.Config().maxPeers));
      // Counted from now, not from the missed due time, so a slow pass is not followed by a burst
      // of catching up.
      nextPublish = now + kPublishSeconds;
    }
    if (options.healthPort >= 0 && now >= nextReadyCheck) {
      health.SetReady(WhyNotReady(*accountsProbe, directory.get(), host.Core()));
      nextReadyCheck = now + kReadyCheckSeconds;
    }
    refusals.Tick(now, door->Enet(), door->Sealed().Counters(), host.Core().Counters());
    // Without the first test, an interval of 0 would log at every pass.
    if (options.statusInterval > 0 && now >= nextStatus) {
      log::Info("{}", status.Line(host.Core(), now));
      nextStatus = now + options.statusInterval;
    }
  }
  const auto& c = host.Core().Counters();
  // Logged before the shutdown, while the counts still show what is about to be closed.
  log::Info("Stopping: {} rooms, {} connections closed; {} logins, {} refused messages", host.Core().RoomCount(),
            host.Core().PeerCount(), c.logins, c.TotalRefused());
  // The loop that kept this up to date has ended, so its last answer could otherwise still say
  // ready.
  health.SetReady("stopping");
  // Out of the directory first: no front door sends anyone here any more.
  if (directory) directory->Leave();
  host.Shutdown();
  door->Enet().DisconnectAll(200);
  // The host still holds raw pointers to the directory and the accounts, so both go only after its
  // Shutdown, and it must not be pumped again.
  directory.reset();
  accounts.reset();
  log::Info("Server stopped; account database closed");
  return 0;
}

}  // namespace gb::server
