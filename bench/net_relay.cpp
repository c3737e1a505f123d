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
//   GB_BENCH_PIN=1 gives the server thread a core of its own (see PinThisThread).
//   BM_AuthNewAccounts / BM_AuthKnownTokens   logins per second against SQLite (WAL, file).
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

#include "common/Log.h"
#include "platform/net/EnetLibrary.h"
#include "platform/net/EnetServerTransport.h"
#include "platform/net/wire/Codec.h"
#include "server/AccountService.h"
#include "server/RoomServer.h"
#include "server/ServerHost.h"

namespace gb {
namespace {

using Clock = std::chrono::steady_clock;

// A character's stream: transform (position, rotation, velocity, turn) and the actor's
// slot, rolling and immortal flags, as the game streamed them before they were made
// compact (so the figures compare with earlier runs); the last value is the send time for
// the latency figure, in microseconds modulo 2^23 (exact in a float).
constexpr std::int32_t kStampWrap = 1 << 23;
NetValues CharacterStream(std::int32_t stamp_us) {
  return {Vec3(1, 0, 2),
          Quat(1, 0, 0, 0),
          Vec3(0.5f, 0, 0),
          0.0f,
          std::int32_t{1},
          false,
          false,
          static_cast<float>(stamp_us % kStampWrap)};
}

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
  core.OnPacket(1, Bytes(wire::Instantiate{0, 0, view, 1, false, 0, "Players/Player", Vec3(0), Quat(1, 0, 0, 0), {}}),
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

struct Histogram {
  // 10 µs buckets up to 200 ms.
  std::array<std::uint64_t, 20000> buckets{};
  std::uint64_t count = 0;
  void Add(std::int64_t us, std::uint64_t times = 1) {
    const std::int64_t b = std::clamp<std::int64_t>(us / 10, 0, static_cast<std::int64_t>(buckets.size() - 1));
    buckets[static_cast<std::size_t>(b)] += times;
    count += times;
  }
  void Merge(const Histogram& o) {
    for (std::size_t i = 0; i < buckets.size(); ++i) buckets[i] += o.buckets[i];
    count += o.count;
  }
  double PercentileMs(double p) const {
    const auto target = static_cast<std::uint64_t>(p * static_cast<double>(count));
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < buckets.size(); ++i) {
      seen += buckets[i];
      if (seen > target) return (static_cast<double>(i) + 0.5) * 0.01;
    }
    return 200.0;
  }
};

// With GB_BENCH_PIN=1 the server thread gets a core of its own (the last one this process
// may use: pick it with taskset) and the load threads share the others, so the figures
// show the server's work and not a fight for a core with its clients. Off by default: on
// a busy machine a pinned thread cannot move away from someone else's build. Threads are
// named for `perf report --sort comm`.
void PinThisThread(bool server, const char* name) {
  pthread_setname_np(pthread_self(), name);
  const char* pin = std::getenv("GB_BENCH_PIN");
  if (pin == nullptr || std::string(pin) != "1") return;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return;
  int last = -1;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (CPU_ISSET(c, &allowed)) last = c;
  }
  cpu_set_t mine;
  CPU_ZERO(&mine);
  if (server) {
    CPU_SET(last, &mine);
  } else {
    mine = allowed;
    CPU_CLR(last, &mine);
  }
  pthread_setaffinity_np(pthread_self(), sizeof mine, &mine);
}

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::int32_t MicrosSince(Clock::time_point start) {
  return static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
}

// One load thread: its own ENet host with the clients of its rooms.
class LoadGroup {
 public:
  LoadGroup(int first_room, int rooms, int per_room, std::uint16_t port, Clock::time_point start) : start_(start) {
    host_ = enet_host_create(nullptr, static_cast<std::size_t>(rooms * per_room), 2, 0, 0);
    // One socket stands for hundreds of clients here, each of which would have its own:
    // ENet's 256 KiB would overflow whenever this thread is not scheduled for a moment,
    // and count against the server.
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, 4 * 1024 * 1024);
    enet_address_set_host_ip(&address_, "127.0.0.1");
    address_.port = port;
    for (int r = 0; r < rooms; ++r) {
      for (int i = 0; i < per_room; ++i) {
        Bot b;
        b.room = "load-" + std::to_string(first_room + r);
        b.creator = i == 0;
        bots_.push_back(b);
      }
    }
  }
  ~LoadGroup() { enet_host_destroy(host_); }

  // Connects, logs in and seats every client; false on time-out.
  bool Setup() {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    std::size_t connecting = 0;
    while (Clock::now() < deadline) {
      // Connections in waves: a storm of handshakes overflows the server's socket buffer.
      for (int n = 0; n < 20 && connecting < bots_.size(); ++n, ++connecting) Connect(connecting);
      Service();
      bool all = true;
      for (std::size_t i = 0; i < bots_.size(); ++i) {
        Bot& b = bots_[i];
        if (b.stage == Stage::Connected) {
          Send(b, wire::Hello{"1.10", "bot", 0, {}});
          b.stage = Stage::LoggingIn;
        } else if (b.stage == Stage::LoggedIn) {
          // The creator goes first; the others join its room once it exists.
          if (b.creator) {
            Send(b, wire::CreateRoom{b.room, 20, true, true, {}, {}, {}});
            b.stage = Stage::Joining;
          } else if (bots_[i - static_cast<std::size_t>(Index(b))].stage == Stage::InRoom) {
            Send(b, wire::JoinRoom{b.room});
            b.stage = Stage::Joining;
          }
        } else if (b.stage == Stage::Joined) {
          b.view = (static_cast<std::uint32_t>(b.number) << 20) | 1;
          Send(b, wire::Instantiate{0, 0, b.view, b.number, false, 0, "Players/Player", Vec3(0), Quat(1, 0, 0, 0), {}});
          b.stage = Stage::InRoom;
        }
        all = all && b.stage == Stage::InRoom;
      }
      enet_host_flush(host_);
      if (all) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // Streams at `rate` Hz per client until `stop`; records latencies once `measuring`.
  void Run(double rate, const std::atomic<bool>& stop, const std::atomic<bool>& measuring) {
    const double interval = 1.0 / rate;
    const auto begin = Clock::now();
    for (std::size_t i = 0; i < bots_.size(); ++i) {
      bots_[i].next = begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                  interval * static_cast<double>(i) / static_cast<double>(bots_.size())));
    }
    measuring_ = &measuring;
    while (!stop.load()) {
      const auto now = Clock::now();
      for (Bot& b : bots_) {
        if (b.stage == Stage::InRoom && now >= b.next) {
          b.next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
          wire::Streams s{0, 0, ++b.sequence, {{b.view, CharacterStream(MicrosSince(start_))}}};
          Send(b, s, wire::Channel::Unreliable);
          if (measuring.load()) ++sentMeasured;
        }
      }
      enet_host_flush(host_);
      Service();
      // A round every half millisecond at most, so ten load threads do not take ten cores
      // from the server and the machine's other users. What arrives meanwhile is read up
      // to that much later: the e2e figures carry it, the server's do not.
      std::this_thread::sleep_until(now + std::chrono::microseconds(500));
    }
  }
  Histogram latency;
  std::uint64_t sentMeasured = 0;
  // Connections the server closed or that timed out after everyone was seated.
  std::uint64_t disconnects = 0;

 private:
  enum class Stage { Connecting, Connected, LoggingIn, LoggedIn, Joining, Joined, InRoom, Gone };
  struct Bot {
    ENetPeer* peer = nullptr;
    std::string room;
    bool creator = false;
    Stage stage = Stage::Connecting;
    int number = 0;
    std::uint32_t view = 0;
    std::uint32_t sequence = 0;
    Clock::time_point next;
  };
  void Connect(std::size_t i) {
    bots_[i].stage = Stage::Connecting;
    bots_[i].peer = enet_host_connect(host_, &address_, 2, 0);
    bots_[i].peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(i));
  }
  int Index(const Bot& b) const { return static_cast<int>(&b - bots_.data()) % 20; }

  template <class M>
  void Send(Bot& b, const M& m, wire::Channel channel = wire::Channel::Reliable) {
    wire::Encode(m, buffer_);
    ENetPacket* p = enet_packet_create(buffer_.data(), buffer_.size(),
                                       channel == wire::Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    enet_peer_send(b.peer, static_cast<enet_uint8>(channel), p);
  }

  void Service(enet_uint32 wait_ms = 0) {
    ENetEvent e;
    int got = enet_host_service(host_, &e, wait_ms);
    for (; got > 0; got = NextEvent(e)) {
      Bot& b = bots_[reinterpret_cast<std::uintptr_t>(e.peer->data)];
      if (e.type == ENET_EVENT_TYPE_CONNECT) {
        b.stage = Stage::Connected;
      } else if (e.type == ENET_EVENT_TYPE_DISCONNECT && b.stage == Stage::InRoom) {
        ++disconnects;
        b.stage = Stage::Gone;
      } else if (e.type == ENET_EVENT_TYPE_DISCONNECT && b.stage == Stage::Connecting) {
        Connect(static_cast<std::size_t>(&b - bots_.data()));  // the handshake timed out: again
      } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        Handle(b, std::span<const std::uint8_t>(e.packet->data, e.packet->dataLength));
        enet_packet_destroy(e.packet);
      }
    }
  }
  // Queued events first; the socket again only when they are taken.
  int NextEvent(ENetEvent& e) {
    const int got = enet_host_check_events(host_, &e);
    return got != 0 ? got : enet_host_service(host_, &e, 0);
  }
  void Handle(Bot& b, std::span<const std::uint8_t> bytes) {
    if (wire::IsBundle(bytes)) {
      std::vector<std::span<const std::uint8_t>> parts;
      if (wire::SplitBundle(bytes, parts)) {
        for (auto part : parts) Handle(b, part);
      }
      return;
    }
    // Streams are the bulk: read the send time straight from the packet's tail (a float
    // value's tag and 4 bytes) before paying for a full decode of anything else.
    if (bytes.size() > 9 && bytes[3] == static_cast<std::uint8_t>(wire::Kind::Streams)) {
      if (measuring_ != nullptr && measuring_->load()) {
        float stamp = 0;
        std::memcpy(&stamp, bytes.data() + bytes.size() - 4, 4);
        const std::int32_t now = MicrosSince(start_) % kStampWrap;
        latency.Add((now - static_cast<std::int32_t>(stamp) + kStampWrap) % kStampWrap);
      }
      return;
    }
    wire::Decoded d = wire::Decode(bytes);
    if (std::holds_alternative<wire::AuthOk>(d.message)) b.stage = Stage::LoggedIn;
    if (auto* j = std::get_if<wire::Joined>(&d.message)) {
      b.number = j->localNumber;
      b.stage = Stage::Joined;
    }
  }

  EnetLibrary library_;
  ENetHost* host_ = nullptr;
  ENetAddress address_{};
  std::vector<Bot> bots_;
  std::vector<std::uint8_t> buffer_;
  Clock::time_point start_;
  const std::atomic<bool>* measuring_ = nullptr;
};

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

LoadFigures RunLoad(int rooms, double rate, double flush_ms) {
  LoadFigures out;
  const int perRoom = 20;
  const int groups = rooms >= 10 ? 10 : 1;
  const double seconds = 5.0;
  {
    auto transport = std::make_unique<EnetServerTransport>();
    server::ServerConfig config;
    config.flushInterval = flush_ms / 1000.0;
    if (!transport->Bind("127.0.0.1", 0, static_cast<std::size_t>(rooms * perRoom + 16), 64 * 1024)) {
      return out;
    }
    const std::uint16_t port = transport->Port();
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
      load.push_back(std::make_unique<LoadGroup>(first, (g + 1) * rooms / groups - first, perRoom, port, start));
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
    std::uint64_t sent = 0, disconnects = 0;
    for (auto& l : load) {
      sent += l->sentMeasured;
      disconnects += l->disconnects;
    }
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

void BM_RoomsUnderLoad(benchmark::State& state) {
  log::SetPrinting(false);
  for (auto _ : state) {
    const LoadFigures f = RunLoad(static_cast<int>(state.range(0)), static_cast<double>(state.range(1)),
                                  static_cast<double>(state.range(2)));
    if (!f.ok) {
      state.SkipWithError("the server could not bind, or the clients could not be seated");
      break;
    }
    for (const auto& [name, value] : f.counters) state.counters[name] = value;
    state.counters["held"] = f.Held() ? 1.0 : 0.0;
  }
  log::SetPrinting(true);
}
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

// Searches up by 25 rooms to the first load not held, then by 5 from the last held one.
// Then the shedding figure: the held load times 1.5 and 2 (more rooms while ENet takes
// them, else a higher rate), where delivery falls but the server should neither stall nor
// lose its peers.
void BM_RelayCeiling(benchmark::State& state) {
  log::SetPrinting(false);
  const double rate = static_cast<double>(state.range(0));
  const double flushMs = static_cast<double>(state.range(1));
  for (auto _ : state) {
    int held = 0;
    LoadFigures best;
    auto tryRooms = [&](int rooms) {
      const LoadFigures f = RunLoad(rooms, rate, flushMs);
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
      const LoadFigures f =
          byRooms ? RunLoad(static_cast<int>(held * factor), rate, flushMs) : RunLoad(held, rate * factor, flushMs);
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
BENCHMARK(BM_RelayCeiling)
    ->ArgsProduct({{20}, {0, 10, 20}})
    ->ArgNames({"hz", "flush_ms"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// ---------------------------------------------------------------- logins

std::string TempDb(const char* name) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path + s);
  return path;
}

server::AccountService::Params Login(const std::string& token) {
  return {{"user", "Bench"}, {"pass", token}, {"version", "1.10"}, {"platform", "Linux"}, {"mode", "0"}};
}

void BM_AuthNewAccounts(benchmark::State& state) {
  log::SetPrinting(false);
  const std::string path = TempDb("gb_bench_auth_new.db");
  auto accounts = server::AccountService::Open(path, "1.10");
  std::uint64_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(accounts->Authenticate(Login("new-" + std::to_string(++n))));
  state.SetItemsProcessed(static_cast<std::int64_t>(n));
  log::SetPrinting(true);
}
BENCHMARK(BM_AuthNewAccounts);

void BM_AuthKnownTokens(benchmark::State& state) {
  log::SetPrinting(false);
  const std::string path = TempDb("gb_bench_auth_known.db");
  auto accounts = server::AccountService::Open(path, "1.10");
  for (int i = 0; i < 10000; ++i) accounts->Authenticate(Login("known-" + std::to_string(i)));
  std::uint64_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(accounts->Authenticate(Login("known-" + std::to_string(n % 10000))));
    ++n;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(n));
  log::SetPrinting(true);
}
BENCHMARK(BM_AuthKnownTokens);

}  // namespace
}  // namespace gb
