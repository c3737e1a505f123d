#pragma once
// ServerHost: a RoomServer on a transport. Pump() takes what the transport has, feeds the
// core with the given time and sends its answers. The dedicated server pumps it over ENet
// with a steady clock; tests and embedded servers over a loopback with their own time.
#include <memory>
#include <vector>

#include "platform/net/Transport.h"
#include "server/RoomServer.h"

namespace gb::server {

class ServerHost final : public ServerOutput {
 public:
  ServerHost(std::unique_ptr<ServerTransport> transport, ServerConfig config, AccountService* accounts);
  ~ServerHost() override;

  // Handles every pending event (waiting up to timeout_ms for the first one), then sends
  // the state streams that are due at `now`.
  void Pump(double now, int timeout_ms = 0);
  // How long a pump at `now` may wait for events (at most most_ms) without making the
  // next stream flush late.
  int WaitLimitMs(double now, int most_ms) const;
  // The least time a server loop leaves between two pumps (0: none).
  double PumpInterval() const;
  // Closes every room and connection.
  void Shutdown();

  RoomServer& Core() { return core_; }
  ServerTransport& Transport() { return *transport_; }

  void Send(PeerId peer, wire::Channel channel, std::span<const std::uint8_t> packet) override;
  void SendToMany(std::span<const PeerId> peers, wire::Channel channel, std::span<const std::uint8_t> packet) override;
  void Disconnect(PeerId peer) override;
  void Close(PeerId peer, wire::CloseReason reason) override;
  Undelivered Abandon(PeerId peer) override;
  std::size_t QueuedBytes(PeerId peer) const override { return transport_->QueuedBytes(peer); }

 private:
  std::unique_ptr<ServerTransport> transport_;
  RoomServer core_;
  std::vector<TransportEvent> events_;
};

}  // namespace gb::server
