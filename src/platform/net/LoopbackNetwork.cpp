#include "platform/net/LoopbackNetwork.h"

#include <sodium.h>

#include <algorithm>
#include <deque>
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
    double lastReliable = 0.0;
    Random random;
  };
  struct Connection {
    Lane toServer;
    Lane toClient;
    bool clientOpen = true;  // the client end still exists
  };

  // Clients may be stepped on several threads (`gasbound match --threads`).
  std::mutex mutex;
  LoopbackOptions options;
  double now = 0.0;
  bool listening = false;
  bool serverAlive = false;
  PeerId nextPeer = 1;
  std::map<PeerId, Connection> connections;

  explicit State(const LoopbackOptions& o) : options(o) {}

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
      const std::size_t first = out.size();
      State::Take(it->second.toServer, state_->now, out);
      bool closed = false;
      for (std::size_t i = first; i < out.size(); ++i) {
        out[i].peer = it->first;
        if (out[i].type == TransportEvent::Type::Disconnected) {
          closed = true;
          out.resize(i + 1);  // nothing after a disconnect
          break;
        }
      }
      if (closed && !it->second.clientOpen) {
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
    // Nothing leaves the process, so nothing is sealed; the session secret is still one
    // of this connection alone, as a sealed link's is.
    randombytes_buf(toServer.session.data(), toServer.session.size());
    const auto secret = toServer.session;
    state_->Push(c.toServer, std::move(toServer));
    TransportEvent toClient;
    toClient.type = TransportEvent::Type::Connected;
    toClient.session = secret;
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
    Close();
  }
  std::string Describe() const override { return "loopback"; }

 private:
  State::Connection* Conn() {
    if (peer_ == 0) return nullptr;
    auto it = state_->connections.find(peer_);
    return it == state_->connections.end() ? nullptr : &it->second;
  }
  // Tells the server end, after what was sent before.
  void Close() {
    auto* c = Conn();
    if (c == nullptr) return;
    c->clientOpen = false;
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

LoopbackNetwork::LoopbackNetwork(LoopbackOptions options) : state_(std::make_shared<State>(options)) {
  if (sodium_init() < 0) log::Error("libsodium could not be initialised");
}
LoopbackNetwork::~LoopbackNetwork() = default;

void LoopbackNetwork::Advance(double seconds) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->now += seconds;
}
double LoopbackNetwork::Now() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->now;
}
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
