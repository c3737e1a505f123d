#pragma once
// The transports under the room service: a client end and a server end that move whole
// packets on two channels (reliable ordered; unreliable sequenced). ENet over UDP for real
// use, an in-process loopback for tests. Neither looks into the packets.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/net/wire/CloseReason.h"
#include "platform/net/wire/Messages.h"

namespace gb {

using PeerId = std::uint32_t;

struct TransportEvent {
  enum class Type { Connected, Data, Disconnected };
  Type type = Type::Data;
  PeerId peer = 0;  // server end only
  wire::Channel channel = wire::Channel::Reliable;
  std::vector<std::uint8_t> data;
  std::string address;  // server end, Connected: where the peer comes from ("1.2.3.4:5678")
  // Disconnected: the closing side's reason (a wire::CloseReason; 0 when the connection
  // was lost without one).
  std::uint32_t closeReason = 0;
  // Client end, Disconnected: the transport ended the link itself, and why (for the
  // player, with `reason`); None when the server or the network ended it.
  enum class Ending { None, WrongVersion, ServerKeyChanged, HandshakeFailed };
  Ending ending = Ending::None;
  std::string reason;
  // Server end, Disconnected: the link was lost (the peer fell silent) rather than closed
  // by the peer. The transport still holds what it had not delivered, until the server
  // abandons the connection (it must).
  bool lostLink = false;
};

// The reliable packets sent to a peer that it has not acknowledged, oldest first.
using Undelivered = std::vector<std::vector<std::uint8_t>>;

// The host part of a transport address ("1.2.3.4" of "1.2.3.4:5678").
inline std::string HostOf(const std::string& address) {
  const auto colon = address.rfind(':');
  return colon == std::string::npos ? address : address.substr(0, colon);
}

class ClientTransport {
 public:
  virtual ~ClientTransport() = default;
  // Starts connecting; the Connected or Disconnected event follows from Poll.
  virtual bool Connect() = 0;
  virtual void Send(wire::Channel channel, std::span<const std::uint8_t> packet) = 0;
  // Pushes what Send queued onto the wire now.
  virtual void Flush() = 0;
  virtual void Poll(std::vector<TransportEvent>& out) = 0;
  // Queued packets still leave first; no event follows (the caller knows).
  virtual void Disconnect() = 0;
  // Drops the connection as a lost link does: nothing more is sent or received and the
  // server is not told (it notices the silence); no event follows.
  virtual void Cut() = 0;
  virtual std::string Describe() const = 0;
  // How long Connect waits for an answer before the Disconnected event (0: it knows at once).
  virtual double ConnectTimeoutSeconds() const { return 0.0; }
};

class ServerTransport {
 public:
  virtual ~ServerTransport() = default;
  // Waits at most timeout_ms for the first event (0: only what is there).
  virtual void Poll(std::vector<TransportEvent>& out, int timeout_ms) = 0;
  virtual void Send(PeerId peer, wire::Channel channel, std::span<const std::uint8_t> packet) = 0;
  // One packet to several peers (a relay to a room); transports may share one copy.
  virtual void SendToMany(std::span<const PeerId> peers, wire::Channel channel, std::span<const std::uint8_t> packet) {
    for (PeerId p : peers) Send(p, channel, packet);
  }
  // Bytes queued for the peer that it has not acknowledged yet (0 when the transport
  // cannot tell): a peer that does not read lets this grow.
  virtual std::size_t QueuedBytes(PeerId) const { return 0; }
  virtual void Flush() = 0;
  // Packets already queued for the peer still leave first.
  virtual void Disconnect(PeerId peer) = 0;
  // Disconnect that tells the peer why (the transport's disconnect data). A peer that does
  // not read (NotReading) is closed at once, its queue dropped, so the reason reaches it.
  virtual void Close(PeerId peer, wire::CloseReason reason) {
    static_cast<void>(reason);
    Disconnect(peer);
  }
  // Closes the connection at once, sending nothing more, and returns what it had not
  // delivered (a peer that came back on another connection). No event follows.
  virtual Undelivered Abandon(PeerId peer) {
    Disconnect(peer);
    return {};
  }
  // The last poll took as much as one read takes: more is probably waiting, and the
  // server is behind.
  virtual bool Backlogged() const { return false; }
};

}  // namespace gb
