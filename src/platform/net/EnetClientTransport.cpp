#include "platform/net/EnetClientTransport.h"

#include <enet/enet.h>
#include <fmt/format.h>

#include "common/Log.h"

namespace gb {
namespace {
constexpr std::size_t kChannels = 2;
// ENet's default allowance (32 MiB) would let a peer make us buffer that much.
// Room for a sealed packet's header and tag around the largest message.
constexpr std::size_t kMaxPacket = wire::kMaxPacketBytes + 64;
}  // namespace

EnetClientTransport::EnetClientTransport(std::string host, std::uint16_t port, std::uint32_t timeout_ms,
                                         std::uint32_t connect_timeout_ms)
    : host_(std::move(host)),
      port_(port),
      timeoutMs_(timeout_ms),
      connectTimeoutMs_(connect_timeout_ms == 0 ? timeout_ms : connect_timeout_ms) {}

EnetClientTransport::~EnetClientTransport() {
  // The peer lives in the host's memory, so the host goes last. A reset sends the server nothing;
  // Disconnect is what gives notice.
  if (peer_ != nullptr) enet_peer_reset(peer_);
  if (enet_ != nullptr) enet_host_destroy(enet_);
}

bool EnetClientTransport::Connect() {
  if (!library_.Ok()) return false;
  if (enet_ == nullptr) {
    enet_ = enet_host_create(nullptr, 1, kChannels, 0, 0);
    if (enet_ == nullptr) return false;
    enet_->maximumPacketSize = kMaxPacket;
    enet_->maximumWaitingData = 4 * kMaxPacket;
  }
  ENetAddress address{};
  if (enet_address_set_host(&address, host_.c_str()) != 0) {
    log::Error("Unknown server host: {}", host_);
    return false;
  }
  address.port = port_;
  peer_ = enet_host_connect(enet_, &address, kChannels, 0);
  if (peer_ == nullptr) return false;
  enet_peer_timeout(peer_, 0, connectTimeoutMs_, connectTimeoutMs_);
  enet_host_flush(enet_);
  return true;
}

void EnetClientTransport::Send(wire::Channel channel, std::span<const std::uint8_t> packet) {
  if (peer_ == nullptr) return;
  const bool reliable = channel == wire::Channel::Reliable;
  ENetPacket* p = enet_packet_create(packet.data(), packet.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  // ENet takes ownership of the packet only when the send succeeds.
  if (enet_peer_send(peer_, static_cast<enet_uint8>(channel), p) != 0) enet_packet_destroy(p);
}

void EnetClientTransport::Flush() {
  if (enet_ != nullptr) enet_host_flush(enet_);
}

void EnetClientTransport::Poll(std::vector<TransportEvent>& out) {
  if (enet_ == nullptr) return;
  ENetEvent event;
  while (enet_ != nullptr && enet_host_service(enet_, &event, 0) > 0) {
    TransportEvent e;
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        enet_peer_timeout(peer_, 0, timeoutMs_, timeoutMs_);
        e.type = TransportEvent::Type::Connected;
        out.push_back(std::move(e));
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        e.type = TransportEvent::Type::Disconnected;
        e.closeReason = event.data;  // 0 after a time-out
        out.push_back(std::move(e));
        peer_ = nullptr;
        return;
      case ENET_EVENT_TYPE_RECEIVE:
        e.type = TransportEvent::Type::Data;
        e.channel = event.channelID == 1 ? wire::Channel::Unreliable : wire::Channel::Reliable;
        e.data.assign(event.packet->data, event.packet->data + event.packet->dataLength);
        enet_packet_destroy(event.packet);
        out.push_back(std::move(e));
        break;
      case ENET_EVENT_TYPE_NONE: break;
    }
  }
}

void EnetClientTransport::Disconnect() {
  if (peer_ == nullptr) return;
  // Queued packets (a leave, a last call) go out before the disconnect, which says it was
  // meant: the server keeps no seat for a client that closed.
  enet_peer_disconnect_later(peer_, kDisconnectMeant);
  enet_host_flush(enet_);
  // Give the disconnect a moment to reach the server so it frees the slot at once; the
  // server times the peer out otherwise.
  ENetEvent event;
  for (int i = 0; i < 10 && enet_host_service(enet_, &event, 10) >= 0; ++i) {
    if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
      peer_ = nullptr;
      return;
    }
    if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
  }
  enet_peer_reset(peer_);
  peer_ = nullptr;
}

void EnetClientTransport::Cut() {
  if (peer_ == nullptr) return;
  // A reset sends nothing: the server hears silence, as from a pulled cable.
  enet_peer_reset(peer_);
  peer_ = nullptr;
}

std::string EnetClientTransport::Describe() const { return fmt::format("{}:{}", host_, port_); }

double EnetClientTransport::ConnectTimeoutSeconds() const { return connectTimeoutMs_ / 1000.0; }

}  // namespace gb
