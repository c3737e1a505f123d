#include "platform/net/EnetServerTransport.h"

#include <enet/enet.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "common/Log.h"

namespace gb {
namespace {
constexpr std::size_t kChannels = 2;
// A poll hands over at most about this many events, so the core's work and the socket
// work alternate under load; a poll that stops there leaves more waiting (backlogged).
constexpr std::size_t kMaxEventsPerPoll = 4096;
constexpr int kSocketBufferBytes = 4 * 1024 * 1024;
// ENet reads at most this many datagrams from the socket in one service call.
constexpr std::size_t kDatagramsPerRead = 256;
// A peer that has acknowledged nothing this long (ENet pings twice a second) has lost its
// link. Found before ENet's own time-out (raised to kEnetTimeoutMs for that), so what it did
// not deliver can still be read out of its queues. Long enough for a client busy building a
// level under a sanitizer.
constexpr enet_uint32 kSilenceMs = 6000;
constexpr enet_uint32 kEnetTimeoutMs = 12000;
constexpr enet_uint32 kSilenceCheckMs = 250;

// The reliable packets queued or in flight to the peer, oldest first: each once, however
// many fragments it was cut into.
Undelivered ReliableInFlight(ENetPeer* peer) {
  if (peer->channelCount == 0) return {};
  const enet_uint16 last = peer->channels[0].outgoingReliableSequenceNumber;
  std::vector<std::pair<enet_uint16, ENetPacket*>> commands;
  for (ENetList* list : {&peer->sentReliableCommands, &peer->outgoingCommands}) {
    for (ENetListIterator c = enet_list_begin(list); c != enet_list_end(list); c = enet_list_next(c)) {
      const auto* command = reinterpret_cast<const ENetOutgoingCommand*>(c);
      if (command->packet == nullptr || command->command.header.channelID != 0) continue;
      if ((command->command.header.command & ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE) == 0) continue;
      // Sequence numbers wrap; counted from the one after the newest, the oldest is least.
      commands.emplace_back(static_cast<enet_uint16>(command->reliableSequenceNumber - last - 1), command->packet);
    }
  }
  std::stable_sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Undelivered out;
  const ENetPacket* previous = nullptr;
  for (const auto& [key, packet] : commands) {
    if (packet == previous) continue;
    previous = packet;
    out.emplace_back(packet->data, packet->data + packet->dataLength);
  }
  return out;
}

// How often the per-host counts are taken again from ENet's own peer slots (seconds).
constexpr double kRecountEvery = 0.1;

// The transport whose host is being serviced on this thread: ENet's intercept hook gets
// the host only, which has no room for a pointer of ours.
thread_local EnetServerTransport* t_servicing = nullptr;

int InterceptHook(ENetHost*, ENetEvent*) { return t_servicing == nullptr || t_servicing->Screen() ? 0 : 1; }

double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

PeerId IdOf(ENetPeer* peer) { return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer->data)); }

std::string AddressOf(const ENetAddress& address) {
  char ip[64] = "?";
  enet_address_get_host_ip(&address, ip, sizeof ip);
  return fmt::format("{}:{}", ip, address.port);
}
}  // namespace

EnetServerTransport::~EnetServerTransport() {
  if (enet_ != nullptr) enet_host_destroy(enet_);
}

bool EnetServerTransport::Bind(const std::string& address, std::uint16_t port, std::size_t max_peers,
                               std::size_t max_incoming_bytes) {
  if (!library_.Ok()) {
    log::Error("ENet could not be initialised");
    return false;
  }
  ENetAddress a{};
  if (enet_address_set_host_ip(&a, address.c_str()) != 0 && enet_address_set_host(&a, address.c_str()) != 0) {
    log::Error("Cannot bind: unknown address {}", address);
    return false;
  }
  a.port = port;
  static_assert(kMaxPeers + kSpareSlots == ENET_PROTOCOL_MAXIMUM_PEER_ID);
  if (max_peers > kMaxPeers) {
    log::Error("Cannot serve {} connections: ENet holds at most {}", max_peers, kMaxPeers);
    return false;
  }
  // Spare slots: a connection beyond the limit still gets through the handshake, so the
  // server can tell it that it is full instead of leaving it to time out.
  enet_ = enet_host_create(&a, max_peers + kSpareSlots, kChannels, 0, 0);
  if (enet_ == nullptr) {
    log::Error("Cannot bind {}:{} (in use, or not an address of this machine)", address, port);
    return false;
  }
  // ENet applies one size limit to both directions: ours must fit the largest message the
  // server sends; what a peer may send is checked by the core.
  enet_->maximumPacketSize = std::max(wire::kMaxPacketBytes + 64, max_incoming_bytes);
  enet_->maximumWaitingData = 8 * max_incoming_bytes;
  // Room for the datagrams that arrive while the server sends a flush: a full socket
  // drops whatever comes next, logins and calls included. The kernel caps these at
  // net.core.rmem_max and wmem_max.
  enet_socket_set_option(enet_->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
  enet_socket_set_option(enet_->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
  enet_->intercept = InterceptHook;
  return true;
}

// Only datagrams that ask for a new connection are screened: they name no peer (ENet's
// "no peer" id) and start with a connect command. Everything else ENet checks itself
// against the peer it names.
bool EnetServerTransport::Screen() {
  const enet_uint8* d = enet_->receivedData;
  const std::size_t n = enet_->receivedDataLength;
  if (n < 2) return true;
  const enet_uint16 word = static_cast<enet_uint16>((d[0] << 8) | d[1]);
  const enet_uint16 peer = word & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
  if (peer != ENET_PROTOCOL_MAXIMUM_PEER_ID) return true;
  const std::size_t header = (word & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0 ? 4 : 2;
  if (n <= header || (d[header] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT) return true;
  return admission_.Attempt(enet_->receivedAddress.host, Seconds()) == HostAdmission::Verdict::Admit;
}

void EnetServerTransport::Recount(double now) {
  if (now - lastRecount_ < kRecountEvery) return;
  lastRecount_ = now;
  admission_.BeginRecount();
  for (std::size_t i = 0; i < enet_->peerCount; ++i) {
    const ENetPeer& p = enet_->peers[i];
    if (p.state == ENET_PEER_STATE_DISCONNECTED) continue;
    admission_.Hold(p.address.host, p.state < ENET_PEER_STATE_CONNECTED);
  }
  admission_.EndRecount();
}

int EnetServerTransport::Service(ENetEvent& event, int timeout_ms) {
  t_servicing = this;
  const int got = enet_host_service(enet_, &event, static_cast<enet_uint32>(timeout_ms));
  t_servicing = nullptr;
  return got;
}

EnetServerTransport::AdmissionReport EnetServerTransport::TakeAdmissionReport() {
  const HostAdmission::Report r = admission_.TakeReport();
  AdmissionReport out{r.refused, r.hosts, {}, r.topRefused};
  if (r.topRefused > 0) {
    ENetAddress a{};
    a.host = r.topHost;
    out.topHost = AddressOf(a);
    out.topHost = HostOf(out.topHost);
  }
  return out;
}

std::uint16_t EnetServerTransport::Port() const { return enet_ == nullptr ? 0 : enet_->address.port; }

void EnetServerTransport::Poll(std::vector<TransportEvent>& out, int timeout_ms) {
  if (enet_ == nullptr) return;
  ENetEvent event;
  // As few service calls as will do: each walks every peer twice (to send, then to
  // acknowledge) besides reading the socket, and at thousands of peers those walks cost
  // more than the datagrams they find. Events ENet still holds from the last call go
  // first. The socket is read again only when a read was cut short or came back full.
  const std::size_t before = out.size();
  Recount(Seconds());
  int got = enet_host_check_events(enet_, &event);
  bool fromSocket = false;
  if (got == 0) {
    got = Service(event, timeout_ms);
    fromSocket = true;
  }
  std::size_t fromRead = 0;  // packets since the last socket read
  std::size_t fullReads = 0;
  bool full = false;
  while (got > 0) {
    // A connect or disconnect comes straight out of the socket read and ends it early; the
    // socket is read again then, or a storm of handshakes would overflow its buffer.
    const bool readCutShort = fromSocket && event.type != ENET_EVENT_TYPE_RECEIVE;
    if (event.type == ENET_EVENT_TYPE_RECEIVE) ++fromRead;
    Take(event, out);
    if (out.size() - before >= kMaxEventsPerPoll) {
      full = true;
      break;
    }
    got = enet_host_check_events(enet_, &event);
    fromSocket = false;
    if (got == 0 && (readCutShort || fromRead >= kDatagramsPerRead)) {
      if (fromRead >= kDatagramsPerRead) ++fullReads;
      fromRead = 0;
      got = Service(event, 0);
      fromSocket = true;
    }
  }
  // A full read and more in one poll: twice what a pump takes in when it keeps up.
  backlogged_ = full || fullReads >= 1;
  FindSilentPeers(out);
}

void EnetServerTransport::FindSilentPeers(std::vector<TransportEvent>& out) {
  const enet_uint32 now = enet_time_get();
  if (static_cast<enet_uint32>(now - lastSilenceCheck_) < kSilenceCheckMs) return;
  lastSilenceCheck_ = now;
  std::vector<PeerId> silent;
  for (const auto& [id, peer] : peers_) {
    if (peer->state != ENET_PEER_STATE_CONNECTED || silent_.count(id) != 0) continue;
    const enet_uint32 heard = peer->lastReceiveTime != 0 ? peer->lastReceiveTime : connectedAt_[id];
    if (static_cast<enet_uint32>(now - heard) > kSilenceMs &&
        static_cast<enet_uint32>(now - connectedAt_[id]) > kSilenceMs) {
      silent.push_back(id);
    }
  }
  // Told once; the server abandons the peer then, taking what it had not delivered.
  for (PeerId id : silent) {
    silent_.insert(id);
    TransportEvent e;
    e.type = TransportEvent::Type::Disconnected;
    e.peer = id;
    e.lostLink = true;
    out.push_back(std::move(e));
  }
}

Undelivered EnetServerTransport::Abandon(PeerId peer) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return {};
  Undelivered left = ReliableInFlight(it->second);
  // A reset sends nothing and frees the slot; ENet raises no event for it.
  enet_peer_reset(it->second);
  peers_.erase(it);
  connectedAt_.erase(peer);
  silent_.erase(peer);
  return left;
}

void EnetServerTransport::Take(ENetEvent& event, std::vector<TransportEvent>& out) {
  {
    TransportEvent e;
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        const PeerId id = nextPeer_++;
        event.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
        peers_[id] = event.peer;
        connectedAt_[id] = enet_time_get();
        enet_peer_timeout(event.peer, 0, kEnetTimeoutMs, 3 * kEnetTimeoutMs);
        // ENet's throttle drops unreliable packets, at random, to a peer whose round trip
        // grows; on a busy server that is every peer, and ENet tells the client to do the
        // same with what it sends. The server sheds state streams itself, evenly and the
        // superseded first (RoomStreams), so the throttle may speed up but never slow down.
        enet_peer_throttle_configure(event.peer, ENET_PEER_PACKET_THROTTLE_INTERVAL,
                                     ENET_PEER_PACKET_THROTTLE_ACCELERATION, 0);
        e.type = TransportEvent::Type::Connected;
        e.peer = id;
        e.address = AddressOf(event.peer->address);
        out.push_back(std::move(e));
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        const PeerId id = IdOf(event.peer);
        if (peers_.erase(id) == 0) break;  // we closed it already
        connectedAt_.erase(id);
        // Found silent by us first: that event was the one.
        if (silent_.erase(id) != 0) break;
        e.type = TransportEvent::Type::Disconnected;
        e.peer = id;
        // ENet's own time-out, or a client that closed without saying it meant to.
        e.lostLink = event.data != kDisconnectMeant;
        out.push_back(std::move(e));
        break;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        const PeerId id = IdOf(event.peer);
        if (peers_.count(id) != 0) {
          e.type = TransportEvent::Type::Data;
          e.peer = id;
          e.channel = event.channelID == 1 ? wire::Channel::Unreliable : wire::Channel::Reliable;
          e.data.assign(event.packet->data, event.packet->data + event.packet->dataLength);
          out.push_back(std::move(e));
        }
        enet_packet_destroy(event.packet);
        break;
      }
      case ENET_EVENT_TYPE_NONE: break;
    }
  }
}

void EnetServerTransport::SendToMany(std::span<const PeerId> peers, wire::Channel channel,
                                     std::span<const std::uint8_t> packet) {
  const bool reliable = channel == wire::Channel::Reliable;
  // ENet counts references: one copy of the bytes serves every peer.
  ENetPacket* p = enet_packet_create(packet.data(), packet.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  int refused = 0;
  for (PeerId id : peers) {
    auto it = peers_.find(id);
    if (it != peers_.end() && enet_peer_send(it->second, static_cast<enet_uint8>(channel), p) != 0) ++refused;
  }
  if (refused > 0) log::Error("ENet refused a packet of {} bytes to {} peers; not sent", packet.size(), refused);
  queued_ = true;
  if (p->referenceCount == 0) enet_packet_destroy(p);
}

void EnetServerTransport::Send(PeerId peer, wire::Channel channel, std::span<const std::uint8_t> packet) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  const bool reliable = channel == wire::Channel::Reliable;
  ENetPacket* p = enet_packet_create(packet.data(), packet.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  if (enet_peer_send(it->second, static_cast<enet_uint8>(channel), p) != 0) {
    enet_packet_destroy(p);
    log::Error("ENet refused a packet of {} bytes to peer {}; not sent", packet.size(), peer);
  }
  queued_ = true;
}

// A flush walks every peer slot ENet has: worth it only when something was queued.
// (What ENet queues itself, acknowledgements and pings, leaves with its next service.)
void EnetServerTransport::Flush() {
  if (enet_ == nullptr || !queued_) return;
  enet_host_flush(enet_);
  queued_ = false;
}

void EnetServerTransport::Disconnect(PeerId peer) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  enet_peer_disconnect_later(it->second, 0);
  peers_.erase(it);
  connectedAt_.erase(peer);
  silent_.erase(peer);
  queued_ = true;
}

void EnetServerTransport::Close(PeerId peer, wire::CloseReason reason) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  const auto data = static_cast<enet_uint32>(reason);
  // A peer that does not read would take the close only after all that waits for it.
  if (reason == wire::CloseReason::NotReading) {
    enet_peer_disconnect(it->second, data);
  } else {
    enet_peer_disconnect_later(it->second, data);
  }
  peers_.erase(it);
  queued_ = true;
}

void EnetServerTransport::DisconnectAll(int timeout_ms) {
  if (enet_ == nullptr) return;
  for (auto& [id, peer] : peers_) {
    enet_peer_disconnect_later(peer, static_cast<enet_uint32>(wire::CloseReason::ShutDown));
  }
  peers_.clear();
  connectedAt_.clear();
  silent_.clear();
  enet_host_flush(enet_);
  ENetEvent event;
  for (int waited = 0; waited < timeout_ms; waited += 10) {
    if (Service(event, 10) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
      enet_packet_destroy(event.packet);
    }
  }
}

// What waits in the peer's outgoing queue plus the reliable data sent but not yet
// acknowledged. A walk over the peer's queue: asked once per room operation, not per send.
std::size_t EnetServerTransport::QueuedBytes(PeerId peer) const {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return 0;
  ENetPeer* p = it->second;
  std::size_t bytes = p->reliableDataInTransit;
  for (ENetListIterator c = enet_list_begin(&p->outgoingCommands); c != enet_list_end(&p->outgoingCommands);
       c = enet_list_next(c)) {
    bytes += reinterpret_cast<const ENetOutgoingCommand*>(c)->fragmentLength;
  }
  return bytes;
}

}  // namespace gb
