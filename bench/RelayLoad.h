#pragma once
// The light clients of the relay benchmarks: each stands for a player that streams its
// character's state into a room of 20 over ENet, as the game does, without a game client
// around it. A LoadGroup is one load thread's ENet host with the clients of its rooms; the
// latency figures come from a send time carried in each stream. A sealed group speaks as
// `gasbound play` does to a real server: each client makes the session's key exchange and
// seals and opens every packet with the session's own ClientHandshake and SessionCipher.
#include <enet/enet.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "common/ConstData.h"
#include "platform/net/EnetLibrary.h"
#include "platform/net/session/Handshake.h"
#include "platform/net/session/SessionCipher.h"
#include "platform/net/wire/Codec.h"
#include "platform/net/wire/PacketHeader.h"

namespace gb {

using Clock = std::chrono::steady_clock;

// A character's stream: transform (position, rotation, velocity, turn) and the actor's
// slot, rolling and immortal flags, as the game streamed them before they were made
// compact (so the figures compare with earlier runs); the last value is the send time for
// the latency figure, in microseconds modulo 2^23 (exact in a float).
inline constexpr std::int32_t kStampWrap = 1 << 23;
inline NetValues CharacterStream(std::int32_t stamp_us) {
  return {Vec3(1, 0, 2),
          Quat(1, 0, 0, 0),
          Vec3(0.5f, 0, 0),
          0.0f,
          std::int32_t{1},
          false,
          false,
          static_cast<float>(stamp_us % kStampWrap)};
}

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
inline void PinThisThread(bool server, const char* name) {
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

inline double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

inline std::int32_t MicrosSince(Clock::time_point start) {
  return static_cast<std::int32_t>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
}

struct LoadOptions {
  // Rooms are named room prefix + number.
  std::string roomPrefix = "load-";
  // With a token prefix the clients log in with the game's custom authentication (token
  // prefix + client index), so the account service is part of the load; without one they
  // log in as to a server without accounts.
  std::string tokenPrefix;
  // Every link a sealed session (the server must speak it: SealedServerTransport).
  bool sealed = false;
};

// One load thread: its own ENet host with the clients of its rooms.
class LoadGroup {
 public:
  LoadGroup(int first_room, int rooms, int per_room, std::uint16_t port, Clock::time_point start,
            LoadOptions options = {})
      : start_(start), tokenPrefix_(std::move(options.tokenPrefix)), sealed_(options.sealed) {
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
        b.room = options.roomPrefix + std::to_string(first_room + r);
        b.token = tokenPrefix_ + std::to_string(first_room * per_room + static_cast<int>(bots_.size()));
        b.creator = i == 0;
        bots_.push_back(std::move(b));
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
        // A sealed link logs in once its session is open.
        if (b.stage == Stage::Connected && !b.handshake) {
          if (tokenPrefix_.empty()) {
            Send(b, wire::Hello{"1.10", "bot", 0, {}});
          } else {
            Send(b,
                 wire::Hello{
                     "1.10",
                     "bot",
                     1,
                     {{"user", "bot"}, {"pass", b.token}, {"version", "1.10"}, {"platform", "Linux"}, {"mode", "0"}}});
          }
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
          Send(b, wire::Instantiate{
                      0, 0, b.view, b.number, false, 0, ConstData::PlayerResource, Vec3(0), Quat(1, 0, 0, 0), {}});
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
  // Key exchanges the server refused or that did not check out; packets that did not open.
  std::uint64_t handshakeFailures = 0;
  std::uint64_t unopened = 0;

 private:
  enum class Stage { Connecting, Connected, LoggingIn, LoggedIn, Joining, Joined, InRoom, Gone };
  struct Bot {
    ENetPeer* peer = nullptr;
    std::string room;
    std::string token;
    bool creator = false;
    Stage stage = Stage::Connecting;
    // The key exchange until the server's accept is in; the session's seal after it.
    std::unique_ptr<session::ClientHandshake> handshake;
    std::unique_ptr<session::SessionCipher> cipher;
    int number = 0;
    std::uint32_t view = 0;
    std::uint32_t sequence = 0;
    Clock::time_point next;
  };
  void Connect(std::size_t i) {
    bots_[i].stage = Stage::Connecting;
    bots_[i].handshake.reset();
    bots_[i].cipher.reset();
    bots_[i].peer = enet_host_connect(host_, &address_, 2, 0);
    bots_[i].peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(i));
  }
  int Index(const Bot& b) const { return static_cast<int>(&b - bots_.data()) % 20; }

  template <class M>
  void Send(Bot& b, const M& m, wire::Channel channel = wire::Channel::Reliable) {
    wire::Encode(m, buffer_);
    SendBytes(b, buffer_, channel);
  }
  void SendBytes(Bot& b, std::span<const std::uint8_t> bytes, wire::Channel channel) {
    if (b.cipher) {
      b.cipher->Seal(channel, bytes, sealedOut_);
      bytes = sealedOut_;
    }
    ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(),
                                       channel == wire::Channel::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    enet_peer_send(b.peer, static_cast<enet_uint8>(channel), p);
  }
  void Greet(Bot& b) {
    b.handshake = std::make_unique<session::ClientHandshake>(wire::kProtocolVersion);
    const auto greeting = b.handshake->Greeting();
    enet_peer_send(b.peer, 0, enet_packet_create(greeting.data(), greeting.size(), ENET_PACKET_FLAG_RELIABLE));
  }
  // The server's answer to the greeting: the session opens, and the empty sealed packet
  // that confirms its keys goes back (the server opens the session on it). Any key will do:
  // the benchmark started the server.
  void Accept(Bot& b, std::span<const std::uint8_t> bytes) {
    session::ClientHandshake::Answer a = b.handshake->Read(bytes);
    if (a.kind != session::ClientHandshake::Answer::Kind::Accepted) {
      ++handshakeFailures;
      b.handshake.reset();
      b.stage = Stage::Gone;
      return;
    }
    b.cipher = std::make_unique<session::SessionCipher>(a.keys.send, a.keys.receive);
    a.keys.Wipe();
    b.handshake.reset();
    SendBytes(b, {}, wire::Channel::Reliable);
  }
  void Receive(Bot& b, const ENetEvent& e) {
    const std::span<const std::uint8_t> bytes(e.packet->data, e.packet->dataLength);
    if (b.handshake) return Accept(b, bytes);
    if (!b.cipher) return Handle(b, bytes);
    opened_.assign(bytes.begin(), bytes.end());
    const auto channel = e.channelID == 1 ? wire::Channel::Unreliable : wire::Channel::Reliable;
    if (b.cipher->Open(channel, opened_) != session::SessionCipher::Opened::Ok) {
      ++unopened;
      return;
    }
    Handle(b, opened_);
  }

  void Service(enet_uint32 wait_ms = 0) {
    ENetEvent e;
    int got = enet_host_service(host_, &e, wait_ms);
    for (; got > 0; got = NextEvent(e)) {
      Bot& b = bots_[reinterpret_cast<std::uintptr_t>(e.peer->data)];
      if (e.type == ENET_EVENT_TYPE_CONNECT) {
        b.stage = Stage::Connected;
        if (sealed_) Greet(b);
      } else if (e.type == ENET_EVENT_TYPE_DISCONNECT && b.stage == Stage::InRoom) {
        ++disconnects;
        b.stage = Stage::Gone;
      } else if (e.type == ENET_EVENT_TYPE_DISCONNECT && b.stage == Stage::Connecting) {
        Connect(static_cast<std::size_t>(&b - bots_.data()));  // the handshake timed out: again
      } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
        Receive(b, e);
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
    if (bytes.size() > 9 && wire::ReadHeader(bytes).Is(wire::Kind::Streams)) {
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
  std::vector<std::uint8_t> sealedOut_;
  std::vector<std::uint8_t> opened_;
  Clock::time_point start_;
  std::string tokenPrefix_;
  bool sealed_ = false;
  const std::atomic<bool>* measuring_ = nullptr;
};

}  // namespace gb
