#include "platform/net/LoopbackNetwork.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <string>

#include "common/Log.h"
#include "common/Random.h"

namespace gb {

struct LoopbackNetwork::State {
  struct Packet {
    double at = 0.0;
    TransportEvent event;
  };
  // One direction of one connection. Reliable packets never overtake each other.
  // Each lane draws its own loss and jitter, so what one connection suffers does not
  // depend on the order in which the clients of several threads send.
  struct Lane {
    std::vector<Packet> packets;
    // The latest arrival time given to an ordered event of this lane; a later one is never stamped
    // earlier.
    double lastReliable = 0.0;
    Random random;
  };
  struct Connection {
    Lane toServer;
    Lane toClient;
    bool clientOpen = true;  // the client end still exists
    // The client end was cut off without a word: the server end finds out at `silentAt`
    // (as a real transport notices the silence), until then it sends into the void.
    bool cut = false;
    double silentAt = 0.0;
    bool closedOnPurpose = false;
  };
  // How long a cut link takes to be noticed by the server end.
  static constexpr double kSilenceSeconds = 1.0;

  // The reliable packets on their way to the client, oldest first; the lane is emptied.
  static Undelivered TakeReliable(Lane& lane) {
    std::stable_sort(lane.packets.begin(), lane.packets.end(),
                     [](const Packet& a, const Packet& b) { return a.at < b.at; });
    Undelivered out;
    for (auto& p : lane.packets) {
      if (p.event.type == TransportEvent::Type::Data && p.event.channel == wire::Channel::Reliable) {
        out.push_back(std::move(p.event.data));
      }
    }
    lane.packets.clear();
    return out;
  }

  // Clients may be stepped on several threads (`gasbound match --threads`).
  std::mutex mutex;
  LoopbackOptions options;
  double now = 0.0;
  bool listening = false;
  bool serverAlive = false;
  // Starts at 1 because a client uses 0 for "not connected"; numbers are not reused.
  PeerId nextPeer = 1;
  std::map<PeerId, Connection> connections;

  explicit State(const LoopbackOptions& o) : options(o) {}

  // With delay 0.1, jitter 0.05 and now 1.0, a reliable packet that draws 0.8 arrives at 1.14. The
  // next one draws 0.2 and would arrive at 1.11, so it is raised to 1.14. An unreliable one keeps
  // its 1.11 and may overtake.
  double ArrivalTime(Lane& lane, wire::Channel channel) {
    double at = now + options.delay;
    if (options.jitter > 0.0) at += options.jitter * lane.random.Value();
    if (channel == wire::Channel::Reliable) {
      at = std::max(at, lane.lastReliable);
      lane.lastReliable = at;
    }
    return at;
  }

  void Push(Lane& lane, TransportEvent event) {
    // A draw is made only for unreliable data and only with loss set, so reliable traffic does not
    // use up loss draws.
    if (event.type == TransportEvent::Type::Data && event.channel == wire::Channel::Unreliable && options.loss > 0.0 &&
        lane.random.Value() < options.loss) {
      return;
    }
    // Connection events travel like reliable packets, after what was sent before them.
    const wire::Channel ordering = event.type == TransportEvent::Type::Data ? event.channel : wire::Channel::Reliable;
    const double at = ArrivalTime(lane, ordering);
    lane.packets.push_back({at, std::move(event)});
  }

  // Takes the packets that have arrived by now, in arrival order (stable for equal times).
  static void Take(Lane& lane, double now, std::vector<TransportEvent>& out) {
    // Raising reliable packets to lastReliable gives equal times, and only a stable sort keeps
    // those in sending order.
    std::stable_sort(lane.packets.begin(), lane.packets.end(),
                     [](const Packet& a, const Packet& b) { return a.at < b.at; });
    std::size_t n = 0;
    while (n < lane.packets.size() && lane.packets[n].at <= now) {
      out.push_back(std::move(lane.packets[n].event));
      ++n;
    }
    lane.packets.erase(lane.packets.begin(), lane.packets.begin() + static_cast<std::ptrdiff_t>(n));
  }
};

namespace {

using State = LoopbackNetwork::State;

class LoopbackServer final : public ServerTransport {
 public:
  explicit LoopbackServer(std::shared_ptr<State> state) : state_(std::move(state)) { state_->serverAlive = true; }
  ~LoopbackServer() override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->serverAlive = false;
    state_->listening = false;
    for (auto& [peer, c] : state_->connections) {
      TransportEvent e;
      e.type = TransportEvent::Type::Disconnected;
      e.closeReason = static_cast<std::uint32_t>(wire::CloseReason::ShutDown);
      state_->Push(c.toClient, std::move(e));
    }
  }
  void Poll(std::vector<TransportEvent>& out, int) override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    for (auto it = state_->connections.begin(); it != state_->connections.end();) {
      if (it->second.cut) {
        // Told once; the server abandons it then, taking what it had not delivered.
        if (it->second.silentAt <= state_->now) {
          TransportEvent e;
          e.type = TransportEvent::Type::Disconnected;
          e.peer = it->first;
          e.lostLink = true;
          out.push_back(std::move(e));
          it->second.silentAt = std::numeric_limits<double>::infinity();
        }
        ++it;
        continue;
      }
      const std::size_t first = out.size();
      State::Take(it->second.toServer, state_->now, out);
      bool closed = false;
      for (std::size_t i = first; i < out.size(); ++i) {
        out[i].peer = it->first;
        if (out[i].type == TransportEvent::Type::Disconnected) {
          // A client end destroyed without closing (a killed process) fell silent.
          out[i].lostLink = !it->second.closedOnPurpose;
          closed = true;
          out.resize(i + 1);  // nothing after a disconnect
          break;
        }
      }
      // A lost link stays until the server abandons it (it takes what was not delivered).
      if (closed && !it->second.clientOpen && it->second.closedOnPurpose) {
        it = state_->connections.erase(it);
      } else {
        ++it;
      }
    }
  }
  void Send(PeerId peer, wire::Channel channel, std::span<const std::uint8_t> packet) override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->connections.find(peer);
    if (it == state_->connections.end()) return;
    TransportEvent e;
    e.channel = channel;
    e.data.assign(packet.begin(), packet.end());
    state_->Push(it->second.toClient, std::move(e));
  }
  // What the client has not taken from its lane yet.
  std::size_t QueuedBytes(PeerId peer) const override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->connections.find(peer);
    if (it == state_->connections.end()) return 0;
    std::size_t bytes = 0;
    for (const auto& packet : it->second.toClient.packets) bytes += packet.event.data.size();
    return bytes;
  }
  void Flush() override {}
  void Disconnect(PeerId peer) override { Close(peer, wire::CloseReason::None); }
  void Close(PeerId peer, wire::CloseReason reason) override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->connections.find(peer);
    if (it == state_->connections.end()) return;
    TransportEvent e;
    e.type = TransportEvent::Type::Disconnected;
    e.closeReason = static_cast<std::uint32_t>(reason);
    state_->Push(it->second.toClient, std::move(e));
  }
  Undelivered Abandon(PeerId peer) override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto it = state_->connections.find(peer);
    if (it == state_->connections.end()) return {};
    Undelivered left = State::TakeReliable(it->second.toClient);
    if (it->second.clientOpen && !it->second.cut) {
      // A client end still there hears the close; nothing it sent is read any more.
      TransportEvent e;
      e.type = TransportEvent::Type::Disconnected;
      state_->Push(it->second.toClient, std::move(e));
      it->second.toServer.packets.clear();
      it->second.cut = true;
      it->second.silentAt = std::numeric_limits<double>::infinity();
    } else {
      state_->connections.erase(it);
    }
    return left;
  }

 private:
  std::shared_ptr<State> state_;
};

class LoopbackClient final : public ClientTransport {
 public:
  LoopbackClient(std::shared_ptr<State> state, std::string address)
      : state_(std::move(state)), address_(std::move(address)) {}
  ~LoopbackClient() override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    Close();
  }

  bool Connect() override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    Close();
    failed_ = !state_->serverAlive;
    if (failed_) return true;  // the Disconnected event follows from Poll
    peer_ = state_->nextPeer++;
    auto& c = state_->connections[peer_];
    c.toServer.random.Seed(state_->options.seed, 2u * peer_);
    c.toClient.random.Seed(state_->options.seed, 2u * peer_ + 1u);
    TransportEvent toServer;
    toServer.type = TransportEvent::Type::Connected;
    toServer.address = address_.empty() ? "loopback-" + std::to_string(peer_) : address_;
    state_->Push(c.toServer, std::move(toServer));
    TransportEvent toClient;
    toClient.type = TransportEvent::Type::Connected;
    // The handshake's answer comes back after a round trip.
    state_->Push(c.toClient, std::move(toClient));
    c.toClient.packets.back().at += state_->options.delay;
    c.toClient.lastReliable = c.toClient.packets.back().at;
    return true;
  }
  void Send(wire::Channel channel, std::span<const std::uint8_t> packet) override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto* c = Conn();
    if (c == nullptr) return;
    TransportEvent e;
    e.channel = channel;
    e.data.assign(packet.begin(), packet.end());
    state_->Push(c->toServer, std::move(e));
  }
  void Flush() override {}
  void Poll(std::vector<TransportEvent>& out) override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (failed_) {
      failed_ = false;
      TransportEvent e;
      e.type = TransportEvent::Type::Disconnected;
      out.push_back(std::move(e));
      return;
    }
    auto* c = Conn();
    if (c == nullptr) return;
    const std::size_t first = out.size();
    State::Take(c->toClient, state_->now, out);
    for (std::size_t i = first; i < out.size(); ++i) {
      if (out[i].type == TransportEvent::Type::Disconnected) {
        out.resize(i + 1);
        Forget();
        break;
      }
    }
  }
  void Disconnect() override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    Close(true);
  }
  void Cut() override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    auto* c = Conn();
    if (c == nullptr) return;
    c->clientOpen = false;
    c->cut = true;
    c->silentAt = state_->now + State::kSilenceSeconds;
    // What was on its way either way is lost with the link.
    c->toServer.packets.clear();
    peer_ = 0;
  }
  std::string Describe() const override { return "loopback"; }

 private:
  State::Connection* Conn() {
    if (peer_ == 0) return nullptr;
    auto it = state_->connections.find(peer_);
    return it == state_->connections.end() ? nullptr : &it->second;
  }
  // Tells the server end, after what was sent before; `on_purpose`: the client meant it
  // (a destroyed client end that never closed is a lost link).
  void Close(bool on_purpose = false) {
    auto* c = Conn();
    if (c == nullptr) return;
    c->clientOpen = false;
    c->closedOnPurpose = on_purpose;
    TransportEvent e;
    e.type = TransportEvent::Type::Disconnected;
    state_->Push(c->toServer, std::move(e));
    c->toClient.packets.clear();
    peer_ = 0;
  }
  // The server closed this connection: nothing of it is left.
  void Forget() {
    state_->connections.erase(peer_);
    peer_ = 0;
  }
  std::shared_ptr<State> state_;
  std::string address_;
  PeerId peer_ = 0;
  bool failed_ = false;
};

}  // namespace

LoopbackNetwork::LoopbackNetwork(LoopbackOptions options) : state_(std::make_shared<State>(options)) {}
LoopbackNetwork::~LoopbackNetwork() = default;

// Delivers nothing itself: packets that have become due wait for the receiver's next Poll.
void LoopbackNetwork::Advance(double seconds) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->now += seconds;
}
double LoopbackNetwork::Now() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->now;
}
// Packets already under way keep their arrival times, and a new seed affects only connections made
// afterwards.
void LoopbackNetwork::SetOptions(const LoopbackOptions& options) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->options = options;
}

std::unique_ptr<ServerTransport> LoopbackNetwork::Listen() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->listening) return nullptr;
  state_->listening = true;
  return std::make_unique<LoopbackServer>(state_);
}

std::unique_ptr<ClientTransport> LoopbackNetwork::CreateClient(const std::string& address) {
  return std::make_unique<LoopbackClient>(state_, address);
}

}  // namespace gb
