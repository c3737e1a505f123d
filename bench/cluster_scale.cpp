// Cluster figures, on a PostgreSQL of the benchmark's own (initdb + pg_ctl, fsync on; or
// GB_BENCH_PG_URL):
//   BM_Logins/pg/threads/known   logins a second through the account store, SQLite (pg:0,
//                        a WAL file) beside PostgreSQL (pg:1), from 1 or 4 threads (each its
//                        own store, as each server has), new devices or known ones; and the
//                        p99 of one login;
//   BM_LoginToSeat       a login at one server to a seat in a room on another: the front
//                        door's redirect, a new connection, the token login, the join (p50,
//                        p99 over 200 players, each a new device);
//   BM_ClusterLoad/servers/rooms  N real `gasbound server` loops (RunDedicatedServer) in
//                        this process on one database, each with `rooms` rooms of 20 light
//                        clients streaming at 20 Hz (each logged in through the account
//                        service; 100 rooms: 2,000 clients a server, 8,000 over four), from
//                        load threads of its own (one per 20 rooms); delivery, p99 of e2e and
//                        whether the load was held (delivery >= 99 %, p99 < 50 ms, no lost
//                        connection), per server and in all. Every link is a sealed session,
//                        as the servers speak only that: the light clients make the key
//                        exchange and seal and open with the session's own code.
// Every client of the benchmark comes from 127.0.0.1: the servers it starts are set to let one
// host have that many connections and key exchanges at once (their defaults stand for a
// public server and refuse such a host).
// The machine is shared: read the figures beside the load average the run prints.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RelayLoad.h"
#include "common/Log.h"
#include "netprocess/WirePeer.h"
#include "server/AccountService.h"
#include "server/DedicatedServer.h"
#include "support/FreePort.h"
#include "support/PostgresServer.h"

namespace gb {
namespace {

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

// The database every case uses: a fresh schema each time.
std::string Database() {
  if (const char* url = std::getenv("GB_BENCH_PG_URL")) return url;
  ::setenv("GB_PG_FSYNC", "on", 0);
  return test::PostgresServer::Shared().FreshDatabase();
}

server::AccountService::Params Login(const std::string& token) {
  return {{"user", "Bench"}, {"pass", token}, {"version", "1.10"}, {"platform", "Linux"}, {"mode", "0"}};
}

// ---------------------------------------------------------------- logins

void BM_Logins(benchmark::State& state) {
  log::SetPrinting(false);
  const bool pg = state.range(0) != 0;
  const int threads = static_cast<int>(state.range(1));
  const bool known = state.range(2) != 0;
  std::string target;
  if (pg) {
    target = Database();
    if (target.empty()) {
      state.SkipWithError(("no PostgreSQL: " + test::PostgresServer::Shared().WhyNot()).c_str());
      return;
    }
  } else {
    target = (std::filesystem::temp_directory_path() / "gb_bench_logins.db").string();
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(target + s);
  }
  constexpr int kKnown = 5000;
  if (known) {
    auto setup = server::AccountService::Open(target, "1.10");
    for (int i = 0; i < kKnown; ++i) setup->Authenticate(Login("known-" + std::to_string(i)));
  }
  const double seconds = 3.0;
  for (auto _ : state) {
    std::vector<std::thread> workers;
    std::vector<Histogram> latencies(static_cast<std::size_t>(threads));
    std::atomic<std::uint64_t> total{0};
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (int t = 0; t < threads; ++t) {
      workers.emplace_back([&, t] {
        auto accounts = server::AccountService::Open(target, "1.10");
        std::uint64_t n = 0;
        while (Clock::now() < end) {
          const std::string token = known ? "known-" + std::to_string((n * 7919 + t * 131) % kKnown)
                                          : "new-" + std::to_string(t) + "-" + std::to_string(n);
          const auto t0 = Clock::now();
          benchmark::DoNotOptimize(accounts->Authenticate(Login(token)));
          latencies[static_cast<std::size_t>(t)].Add(
              std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count());
          ++n;
        }
        total += n;
      });
    }
    for (auto& w : workers) w.join();
    Histogram all;
    for (const auto& h : latencies) all.Merge(h);
    state.counters["logins_per_s"] = static_cast<double>(total.load()) / seconds;
    state.counters["login_p50_ms"] = all.PercentileMs(0.50);
    state.counters["login_p99_ms"] = all.PercentileMs(0.99);
  }
  state.SetLabel(std::string(pg ? "postgresql" : "sqlite") + ", load average " + LoadAverage());
  log::SetPrinting(true);
}
BENCHMARK(BM_Logins)
    ->ArgsProduct({{0, 1}, {1, 4}, {0, 1}})
    ->ArgNames({"pg", "threads", "known"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// ---------------------------------------------------------------- servers in this process

// One `gasbound server` loop on a thread of its own, in the directory as 127.0.0.1:port.
class ServerThread {
 public:
  ServerThread(const std::string& url, std::size_t max_peers) {
    options_.port = test::FreePort(SOCK_DGRAM);
    options_.database = url;
    options_.advertise = "127.0.0.1:" + std::to_string(options_.port);
    options_.statusInterval = 0.0;
    options_.config.maxPeers = max_peers;
    options_.config.maxRooms = 1000;
    // Every light client is a new device of 127.0.0.1, connecting in waves.
    options_.config.newAccountsBurst = 1e9;
    options_.config.newAccountsPerHour = 1e9;
    options_.config.joins.perHost = 1 << 30;
    options_.config.admission = {1e9, 1e9, 1 << 20, 1 << 20};
    options_.config.handshakesPerHost = 1 << 20;
    options_.config.handshakeTimeout = 30.0;
    // The servers' identity key, made on first start: one file of the benchmark's for all.
    options_.keyFile =
        (std::filesystem::temp_directory_path() / ("gb_bench_cluster_" + std::to_string(::getpid()) + ".key")).string();
    options_.onListening = [this](std::uint16_t) { listening_ = true; };
    thread_ = std::thread([this] {
      PinThisThread(true, "cluster-server");
      exit_ = server::RunDedicatedServer(options_, stop_);
    });
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!listening_ && exit_ < 0 && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ~ServerThread() {
    stop_ = true;
    thread_.join();
  }
  bool Listening() const { return listening_; }
  std::uint16_t Port() const { return options_.port; }

 private:
  server::DedicatedOptions options_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> listening_{false};
  std::atomic<int> exit_{-1};
  std::thread thread_;
};

void BM_LoginToSeat(benchmark::State& state) {
  log::SetPrinting(false);
  const std::string url = Database();
  if (url.empty()) {
    state.SkipWithError("no PostgreSQL");
    return;
  }
  ServerThread front(url, 512);
  ServerThread home(url, 512);
  if (!front.Listening() || !home.Listening()) {
    state.SkipWithError("the servers did not start");
    return;
  }
  // The room lives on `home`; its creator stays in it.
  test::WirePeer owner(home.Port());
  if (!owner.Login("owner-device", "Owner") || !owner.CreateRoom("seats")) {
    state.SkipWithError("no room");
    return;
  }
  Histogram seat;
  int failed = 0;
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) {
      const auto t0 = Clock::now();
      test::WirePeer door(front.Port());
      const bool redirected =
          door.Login("seat-device-" + std::to_string(i), "Seat") &&
          (door.Send(wire::JoinRoom{"seats"}),
           door.PollUntil([&] { return door.Count<wire::Redirect>() + door.Count<wire::OperationFailed>() > 0; })) &&
          door.Count<wire::Redirect>() > 0;
      if (!redirected) {
        ++failed;
        continue;
      }
      const wire::Redirect where = *door.Last<wire::Redirect>();
      test::WirePeer there(home.Port());
      bool seated = there.PollUntil([&] { return there.connected; });
      if (seated) {
        there.Send(wire::Hello{"1.10", "Seat", 2, {{"token", where.token}}});
        seated = there.PollUntil([&] { return there.Count<wire::AuthOk>() + there.Count<wire::AuthFailed>() > 0; }) &&
                 there.Count<wire::AuthOk>() > 0 && there.JoinRoom(where.room);
      }
      if (!seated) {
        ++failed;
        continue;
      }
      seat.Add(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count());
      there.Send(wire::LeaveRoom{});
      there.PollFor(0.002);
      owner.Poll();
      owner.received.clear();
    }
  }
  state.counters["seat_p50_ms"] = seat.PercentileMs(0.50);
  state.counters["seat_p99_ms"] = seat.PercentileMs(0.99);
  state.counters["seated"] = static_cast<double>(seat.count);
  state.counters["failed"] = failed;
  state.SetLabel("load average " + LoadAverage());
  log::SetPrinting(true);
}
BENCHMARK(BM_LoginToSeat)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---------------------------------------------------------------- load over servers

void BM_ClusterLoad(benchmark::State& state) {
  log::SetPrinting(false);
  const int servers = static_cast<int>(state.range(0));
  const int roomsPerServer = static_cast<int>(state.range(1));
  constexpr int kPerRoom = 20;
  const int groupsPerServer = std::max(1, roomsPerServer / 20);
  constexpr double kRate = 20.0;
  constexpr double kSeconds = 5.0;
  const std::string url = Database();
  if (url.empty()) {
    state.SkipWithError("no PostgreSQL");
    return;
  }
  for (auto _ : state) {
    std::vector<std::unique_ptr<ServerThread>> nodes;
    for (int s = 0; s < servers; ++s) {
      nodes.push_back(std::make_unique<ServerThread>(url, roomsPerServer * kPerRoom + 64));
      if (!nodes.back()->Listening()) {
        state.SkipWithError("a server did not start");
        return;
      }
    }
    const auto start = Clock::now();
    std::vector<std::vector<std::unique_ptr<LoadGroup>>> load(static_cast<std::size_t>(servers));
    const int roomsPerGroup = roomsPerServer / groupsPerServer;
    for (int s = 0; s < servers; ++s) {
      for (int g = 0; g < groupsPerServer; ++g) {
        LoadOptions options;
        options.roomPrefix = "s" + std::to_string(s) + "-load-";
        options.tokenPrefix = "s" + std::to_string(s) + "-device-";
        options.sealed = true;
        load[static_cast<std::size_t>(s)].push_back(std::make_unique<LoadGroup>(
            g * roomsPerGroup, roomsPerGroup, kPerRoom, nodes[static_cast<std::size_t>(s)]->Port(), start, options));
      }
    }
    std::atomic<bool> stop{false}, measuring{false};
    std::atomic<int> ready{0}, failed{0};
    std::vector<std::thread> threads;
    const auto setupStart = Clock::now();
    for (auto& perServer : load) {
      for (auto& group : perServer) {
        threads.emplace_back([&, g = group.get()] {
          PinThisThread(false, "cluster-load");
          if (!g->Setup()) ++failed;
          ++ready;
          g->Run(kRate, stop, measuring);
        });
      }
    }
    while (ready.load() < servers * groupsPerServer) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double setupSeconds = std::chrono::duration<double>(Clock::now() - setupStart).count();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    measuring = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
    measuring = false;
    stop = true;
    for (auto& t : threads) t.join();
    Histogram all;
    std::uint64_t sentAll = 0, lostAll = 0, unsealed = 0;
    int held = 0;
    for (int s = 0; s < servers; ++s) {
      Histogram one;
      std::uint64_t sent = 0, lost = 0;
      for (auto& g : load[static_cast<std::size_t>(s)]) {
        one.Merge(g->latency);
        sent += g->sentMeasured;
        lost += g->disconnects;
        unsealed += g->handshakeFailures + g->unopened;
      }
      const double expected = static_cast<double>(sent) * (kPerRoom - 1);
      const double delivery = expected > 0 ? static_cast<double>(one.count) / expected : 0.0;
      const double p99 = one.PercentileMs(0.99);
      const std::string name = "s" + std::to_string(s) + "_";
      state.counters[name + "delivery"] = delivery;
      state.counters[name + "e2e_p99_ms"] = p99;
      if (delivery >= 0.99 && p99 < 50.0 && lost == 0) held += roomsPerServer * kPerRoom;
      all.Merge(one);
      sentAll += sent;
      lostAll += lost;
    }
    const double expected = static_cast<double>(sentAll) * (kPerRoom - 1);
    state.counters["clients"] = servers * roomsPerServer * kPerRoom;
    state.counters["held_clients"] = held;
    state.counters["delivery"] = expected > 0 ? static_cast<double>(all.count) / expected : 0.0;
    state.counters["e2e_p50_ms"] = all.PercentileMs(0.50);
    state.counters["e2e_p99_ms"] = all.PercentileMs(0.99);
    state.counters["lost_connections"] = static_cast<double>(lostAll);
    // Key exchanges refused and packets that did not open at the clients (0 expected).
    state.counters["unsealed"] = static_cast<double>(unsealed);
    state.counters["setup_s"] = setupSeconds;
    state.counters["setup_failed_groups"] = failed.load();
  }
  state.SetLabel("load average " + LoadAverage());
  log::SetPrinting(true);
}
BENCHMARK(BM_ClusterLoad)
    ->ArgsProduct({{1, 2, 3, 4}, {25, 100}})
    ->ArgNames({"servers", "rooms"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace gb
