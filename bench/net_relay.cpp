// Room service figures:
//   BM_RelayStream       server-core cost of relaying one state-stream message in a room of
//                        20 (decode, checks, encode, its share of 19 bundles), no transport;
//   BM_RoomsUnderLoad/R/H/F  R rooms x 20 clients streaming a character's state at H Hz over
//                        ENet on loopback, the server flushing streams every F ms (0: at the
//                        end of each pump, as it did before the tick): the server on one
//                        thread, the clients on ten. Figures: p50/p99 of server_added (the
//                        pump a message waits in, as measured before the tick), server_hold
//                        (from the pump that took a message in to the end of the pump that
//                        sent it: the tick's wait included) and e2e (client send to other
//                        client receive, load generator included); the server thread's CPU
//                        share and CPU per relayed message; bytes and datagrams per client
//                        per second; the share of relayed messages that arrived ("delivery"),
//                        the share shed, connections lost, and whether the load was held
//                        (delivery of 99 % or more, p99 of e2e under 50 ms);
//   BM_RelayCeiling/H/F  the largest load one server thread holds: up by 25 rooms to the
//                        first load not held, then by 5 from the last held; then delivery,
//                        shedding and lost connections at 1.5 and 2 times that load.
//   BM_SealedRelayCeiling/H/F, BM_SealedRoomsUnderLoad/R/H/F  the same with every link a
//                        sealed session, as `gasbound server` runs them: the load clients
//                        make the key exchange and seal and open every packet, the server
//                        opens each one and seals each datagram it sends once per peer.
//                        Compare with the plain ones of the same run.
//   GB_BENCH_PIN=1 gives the server thread a core of its own (see PinThisThread).
//   (Logins a second, on SQLite and PostgreSQL side by side: bench_cluster_scale.)
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <pthread.h>
#include <sched.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "RelayLoad.h"
#include "common/ConstData.h"
#include "common/Log.h"
#include "platform/net/EnetLibrary.h"
#include "platform/net/EnetServerTransport.h"
#include "platform/net/session/SealedServerTransport.h"
#include "platform/net/session/ServerIdentity.h"
#include "platform/net/wire/Codec.h"
#include "server/AccountService.h"
#include "server/RoomServer.h"
#include "server/ServerHost.h"

namespace gb {
namespace {

class CountingOutput final : public server::ServerOutput {
 public:
  void Send(PeerId, wire::Channel, std::span<const std::uint8_t> packet) override { bytes += packet.size(); }
  void Disconnect(PeerId) override {}
  std::uint64_t bytes = 0;
};

template <class M>
std::vector<std::uint8_t> Bytes(const M& m) {
  std::vector<std::uint8_t> out;
  wire::Encode(m, out);
  return out;
}

void BM_RelayStream(benchmark::State& state) {
  log::SetPrinting(false);
  CountingOutput out;
  server::ServerConfig config;
  config.messagesPerSecond = 1e12;
  config.messageBurst = 1e12;
  server::RoomServer core(config, nullptr, out);
  const int players = 20;
  for (PeerId p = 1; p <= players; ++p) {
    core.OnConnect(p, 0);
    core.OnPacket(p, Bytes(wire::Hello{"1.10", "p", 0, {}}), 0);
    if (p == 1) {
      core.OnPacket(p, Bytes(wire::CreateRoom{"r", 20, true, true, {}, {}, {}}), 0);
    } else {
      core.OnPacket(p, Bytes(wire::JoinRoom{"r"}), 0);
    }
  }
  const std::uint32_t view = (1u << 20) | 1;
  core.OnPacket(
      1,
      Bytes(wire::Instantiate{0, 0, view, 1, false, 0, gb::ConstData::PlayerResource, Vec3(0), Quat(1, 0, 0, 0), {}}),
      0);
  wire::Streams s{0, 0, 0, {{view, CharacterStream(0)}}};
  std::uint64_t n = 0;
  out.bytes = 0;
  for (auto _ : state) {
    s.sequence = static_cast<std::uint32_t>(++n);
    const auto packet = Bytes(s);
    core.OnPacket(1, packet, 0);
    // As many as fill a listener's datagram, as a flush tick gathers them.
    if (n % 16 == 0) core.FlushBundles();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(n));
  state.counters["bytes_in_per_msg"] = static_cast<double>(Bytes(s).size());
  state.counters["bytes_out_per_msg"] = static_cast<double>(out.bytes) / static_cast<double>(n);
  log::SetPrinting(true);
}
BENCHMARK(BM_RelayStream);

// ---------------------------------------------------------------- load over ENet

struct LoadFigures {
  bool ok = false;
  std::map<std::string, double> counters;
  bool Held() const { return ok && counters.at("delivery") >= 0.99 && counters.at("e2e_p99_ms") < 50.0; }
};

// The most rooms of 20 one ENet host takes (4,063 connections).
constexpr int kMostRooms = 200;

struct StreamWait {
  double takenInAt = 0.0;
  std::uint64_t copies = 0;
};

LoadFigures RunLoad(int rooms, double rate, double flush_ms, bool sealed = false) {
  LoadFigures out;
  const int perRoom = 20;
  const int groups = rooms >= 10 ? 10 : 1;
  const double seconds = 5.0;
  {
    auto enet = std::make_unique<EnetServerTransport>();
    server::ServerConfig config;
    config.flushInterval = flush_ms / 1000.0;
    if (!enet->Bind("127.0.0.1", 0, static_cast<std::size_t>(rooms * perRoom + 16), 64 * 1024)) {
      return out;
    }
    // Every load client comes from 127.0.0.1, in waves: no per-host limit here.
    enet->SetAdmission({1e9, 1e9, 1 << 20, 1 << 20});
    const std::uint16_t port = enet->Port();
    std::unique_ptr<ServerTransport> transport = std::move(enet);
    if (sealed) {
      static const auto identity = session::ServerIdentity::Ephemeral();
      // As many key exchanges at once as one wave of connections brings from 127.0.0.1.
      session::SealedServerOptions sealing;
      sealing.handshakesPerHost = 1 << 20;
      sealing.handshakeTimeout = 30.0;
      transport = std::make_unique<session::SealedServerTransport>(std::move(transport), *identity, sealing);
    }
    server::ServerHost host(std::move(transport), config, nullptr);
    std::atomic<bool> stopServer{false};
    std::atomic<double> busy{0.0};
    std::atomic<bool> measuring{false};
    Histogram serverAdded, serverHold;
    std::vector<StreamWait> waits;
    // Pump start -> end of the pump before it; the end of the last pump.
    std::map<double, double> pumpTakesSince;
    double lastPumpEnd = 0.0;
    host.Core().SetStreamWaitSink([&](double at, std::uint64_t copies) {
      if (measuring.load()) waits.push_back({at, copies});
    });
    const auto start = Clock::now();
    // The server thread's CPU time over the measured window: its share of one core.
    std::thread serverThread([&] {
      PinThisThread(true, "relay-server");
      double cpuAtStart = -1.0;
      while (!stopServer.load()) {
        // server_added (the figure of earlier runs): a message waits in the server for the
        // pump that takes it in, counted once per message it carried. With a flush tick it
        // waits longer: server_hold counts, for every copy sent, from the end of the pump
        // before the one that took the message in (it may have waited in the socket since)
        // to the end of the pump that sent it.
        const std::uint64_t before = host.Core().Counters().messagesIn;
        const auto t0 = Clock::now();
        const double now = std::chrono::duration<double>(t0 - start).count();
        // A message this pump takes in may have waited in the socket since the last pump.
        pumpTakesSince[now] = lastPumpEnd;
        host.Pump(now, 0);
        const std::uint64_t handled = host.Core().Counters().messagesIn - before;
        const auto t1 = Clock::now();
        const double end = std::chrono::duration<double>(t1 - start).count();
        for (const StreamWait& w : waits) {
          const auto since = pumpTakesSince.find(w.takenInAt);
          const double from = since == pumpTakesSince.end() ? w.takenInAt : since->second;
          serverHold.Add(static_cast<std::int64_t>((end - from) * 1e6), w.copies);
        }
        waits.clear();
        lastPumpEnd = end;
        pumpTakesSince.erase(pumpTakesSince.begin(), pumpTakesSince.lower_bound(now - 2.0));
        // Paced as the dedicated server paces itself with a flush tick; without one, as
        // earlier runs were.
        const double every = host.PumpInterval();
        if (every > 0 && t1 < t0 + std::chrono::duration<double>(every)) {
          std::this_thread::sleep_until(
              t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(every)));
        } else if (every == 0 && handled == 0) {
          std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        if (handled > 0 && measuring.load()) {
          const auto us = std::chrono::duration_cast<std::chrono::microseconds>(t1 - t0).count();
          serverAdded.Add(us, handled);
        }
        if (measuring.load() && cpuAtStart < 0) cpuAtStart = ThreadCpuSeconds();
        if (!measuring.load() && cpuAtStart >= 0 && busy.load() == 0.0) busy.store(ThreadCpuSeconds() - cpuAtStart);
      }
    });
    std::vector<std::unique_ptr<LoadGroup>> load;
    for (int g = 0; g < groups; ++g) {
      const int first = g * rooms / groups;
      LoadOptions options;
      options.sealed = sealed;
      load.push_back(
          std::make_unique<LoadGroup>(first, (g + 1) * rooms / groups - first, perRoom, port, start, options));
    }
    std::atomic<bool> ready{true};
    std::atomic<int> seated{0};
    std::atomic<double> setupSeconds{0.0};
    std::vector<std::thread> threads;
    std::atomic<bool> stopLoad{false};
    for (auto& l : load) {
      threads.emplace_back([&, group = l.get()] {
        PinThisThread(false, "relay-load");
        if (!group->Setup()) ready.store(false);
        if (++seated == static_cast<int>(load.size())) {
          setupSeconds.store(std::chrono::duration<double>(Clock::now() - start).count());
        }
        group->Run(rate, stopLoad, measuring);
      });
    }
    // Seat everybody, warm up, then measure.
    for (int i = 0; i < 3000 && seated.load() < static_cast<int>(load.size()); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::uint64_t disconnectsBefore = 0;
    for (auto& l : load) disconnectsBefore += l->disconnects;
    const auto before = host.Core().Counters();
    measuring.store(true);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    measuring.store(false);
    const auto after = host.Core().Counters();
    const double stretch = host.Core().FlushStretch();
    stopLoad.store(true);
    for (auto& t : threads) t.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stopServer.store(true);
    serverThread.join();
    if (!ready.load()) return out;
    Histogram all;
    for (auto& l : load) all.Merge(l->latency);
    const double clients = rooms * perRoom;
    out.counters["e2e_p50_ms"] = all.PercentileMs(0.50);
    out.counters["e2e_p99_ms"] = all.PercentileMs(0.99);
    out.counters["server_added_p50_ms"] = serverAdded.PercentileMs(0.50);
    out.counters["server_added_p99_ms"] = serverAdded.PercentileMs(0.99);
    out.counters["server_hold_p50_ms"] = serverHold.PercentileMs(0.50);
    out.counters["server_hold_p99_ms"] = serverHold.PercentileMs(0.99);
    out.counters["server_cpu_share"] = busy.load() / seconds;
    out.counters["msgs_in_per_s"] = static_cast<double>(after.messagesIn - before.messagesIn) / seconds;
    out.counters["msgs_out_per_s"] = static_cast<double>(after.messagesOut - before.messagesOut) / seconds;
    out.counters["bytes_down_per_client_s"] = static_cast<double>(after.bytesOut - before.bytesOut) / seconds / clients;
    out.counters["bytes_up_per_client_s"] = static_cast<double>(after.bytesIn - before.bytesIn) / seconds / clients;
    out.counters["datagrams_down_per_client_s"] =
        static_cast<double>(after.streamDatagrams - before.streamDatagrams) / seconds / clients;
    out.counters["received"] = static_cast<double>(all.count);
    out.counters["setup_s"] = setupSeconds.load();
    std::uint64_t sent = 0, disconnects = 0, unsealed = 0;
    for (auto& l : load) {
      sent += l->sentMeasured;
      disconnects += l->disconnects;
      unsealed += l->handshakeFailures + l->unopened;
    }
    // Sealed: key exchanges refused and packets that did not open at the clients (0 expected).
    if (sealed) out.counters["unsealed"] = static_cast<double>(unsealed);
    const double expected = static_cast<double>(sent) * (perRoom - 1);
    out.counters["delivery"] = expected > 0 ? static_cast<double>(all.count) / expected : 0.0;
    out.counters["relayed_per_s"] = static_cast<double>(all.count) / seconds;
    // Server CPU per message copy that arrived: less skewed by a busy machine than latency.
    out.counters["server_cpu_us_per_relayed"] =
        all.count > 0 ? busy.load() * 1e6 / static_cast<double>(all.count) : 0.0;
    out.counters["shed_share"] =
        expected > 0 ? static_cast<double>(after.StreamsDropped() - before.StreamsDropped()) / expected : 0.0;
    out.counters["disconnects"] = static_cast<double>(disconnects - disconnectsBefore);
    // How many times the tick streams waited at the end (above 1: the server was behind).
    out.counters["flush_stretch"] = stretch;
    out.ok = true;
  }
  return out;
}

void RoomsUnderLoad(benchmark::State& state, bool sealed) {
  log::SetPrinting(false);
  for (auto _ : state) {
    const LoadFigures f = RunLoad(static_cast<int>(state.range(0)), static_cast<double>(state.range(1)),
                                  static_cast<double>(state.range(2)), sealed);
    if (!f.ok) {
      state.SkipWithError("the server could not bind, or the clients could not be seated");
      break;
    }
    for (const auto& [name, value] : f.counters) state.counters[name] = value;
    state.counters["held"] = f.Held() ? 1.0 : 0.0;
  }
  log::SetPrinting(true);
}
void BM_RoomsUnderLoad(benchmark::State& state) { RoomsUnderLoad(state, false); }
void BM_SealedRoomsUnderLoad(benchmark::State& state) { RoomsUnderLoad(state, true); }
// flush_ms 0 is the server as it was (streams sent at the end of each pump).
BENCHMARK(BM_RoomsUnderLoad)
    ->ArgsProduct({{1, 25, 50, 100}, {20}, {0, 10}})
    ->ArgNames({"rooms", "hz", "flush_ms"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
// The tick's trade-off: added latency against datagrams a second.
BENCHMARK(BM_RoomsUnderLoad)
    ->ArgsProduct({{1, 100}, {20}, {5, 20, 40}})
    ->ArgNames({"rooms", "hz", "flush_ms"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
// Near and past the ceiling.
BENCHMARK(BM_RoomsUnderLoad)
    ->ArgsProduct({{110, 125, 150, 200}, {20}, {10, 20}})
    ->ArgNames({"rooms", "hz", "flush_ms"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_SealedRoomsUnderLoad)
    ->ArgsProduct({{1, 25, 100, 200}, {20}, {0, 10}})
    ->ArgNames({"rooms", "hz", "flush_ms"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Searches up by 25 rooms to the first load not held, then by 5 from the last held one.
// Then the shedding figure: the held load times 1.5 and 2 (more rooms while ENet takes
// them, else a higher rate), where delivery falls but the server should neither stall nor
// lose its peers.
void RelayCeiling(benchmark::State& state, bool sealed) {
  log::SetPrinting(false);
  const double rate = static_cast<double>(state.range(0));
  const double flushMs = static_cast<double>(state.range(1));
  for (auto _ : state) {
    int held = 0;
    LoadFigures best;
    auto tryRooms = [&](int rooms) {
      const LoadFigures f = RunLoad(rooms, rate, flushMs, sealed);
      if (!f.Held()) return false;
      held = rooms;
      best = f;
      return true;
    };
    int rooms = 25;
    while (rooms <= kMostRooms && tryRooms(rooms)) rooms += 25;
    for (int r = held + 5; r < rooms && r <= kMostRooms && tryRooms(r); r += 5) {
    }
    state.counters["held_rooms"] = held;
    if (held == 0) continue;
    state.counters["held_relayed_per_s"] = best.counters.at("relayed_per_s");
    state.counters["held_server_added_p99_ms"] = best.counters.at("server_added_p99_ms");
    state.counters["held_server_hold_p99_ms"] = best.counters.at("server_hold_p99_ms");
    state.counters["held_e2e_p99_ms"] = best.counters.at("e2e_p99_ms");
    state.counters["held_cpu_us_per_relayed"] = best.counters.at("server_cpu_us_per_relayed");
    for (const double factor : {1.5, 2.0}) {
      const bool byRooms = held * factor <= kMostRooms;
      const LoadFigures f = byRooms ? RunLoad(static_cast<int>(held * factor), rate, flushMs, sealed)
                                    : RunLoad(held, rate * factor, flushMs, sealed);
      const std::string name = factor == 1.5 ? "x1.5_" : "x2_";
      if (!f.ok) {
        state.counters[name + "seated"] = 0;
        continue;
      }
      state.counters[name + "by_rooms"] = byRooms ? 1 : 0;
      state.counters[name + "delivery"] = f.counters.at("delivery");
      state.counters[name + "shed_share"] = f.counters.at("shed_share");
      state.counters[name + "disconnects"] = f.counters.at("disconnects");
      state.counters[name + "relayed_per_s"] = f.counters.at("relayed_per_s");
      state.counters[name + "e2e_p99_ms"] = f.counters.at("e2e_p99_ms");
    }
  }
  log::SetPrinting(true);
}
void BM_RelayCeiling(benchmark::State& state) { RelayCeiling(state, false); }
void BM_SealedRelayCeiling(benchmark::State& state) { RelayCeiling(state, true); }
BENCHMARK(BM_RelayCeiling)
    ->ArgsProduct({{20}, {0, 10, 20}})
    ->ArgNames({"hz", "flush_ms"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
// The sealed ceiling is what `gasbound server` holds; run it beside the plain one.
BENCHMARK(BM_SealedRelayCeiling)
    ->ArgsProduct({{20}, {0, 10, 20}})
    ->ArgNames({"hz", "flush_ms"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace gb
