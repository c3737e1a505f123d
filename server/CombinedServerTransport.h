#pragma once
// CombinedServerTransport: one server end over two transports, so one room server serves
// both: the in-process loopback of `gasbound play`'s own clients and a network door for
// the clients of other processes. The second transport's peers carry the top bit in the
// ids the core sees; each call goes to the transport its peer came from.
#include <memory>
#include <vector>

#include "platform/net/Transport.h"

namespace gb::server {

class CombinedServerTransport final : public ServerTransport {
 public:
  CombinedServerTransport(std::unique_ptr<ServerTransport> first, std::unique_ptr<ServerTransport> second);

  // The second transport waits for the time-out: the first one is in-process and never
  // needs to.
  void Poll(std::vector<TransportEvent>& out, int timeout_ms) override;
  void Send(PeerId peer, wire::Channel channel, std::span<const std::uint8_t> packet) override;
  void SendToMany(std::span<const PeerId> peers, wire::Channel channel, std::span<const std::uint8_t> packet) override;
  std::size_t QueuedBytes(PeerId peer) const override;
  void Flush() override;
  void Disconnect(PeerId peer) override;
  void Close(PeerId peer, wire::CloseReason reason) override;
  Undelivered Abandon(PeerId peer) override;
  bool Backlogged() const override;

 private:
  static constexpr PeerId kSecondBit = 0x80000000u;

  ServerTransport& Of(PeerId peer) const { return (peer & kSecondBit) != 0 ? *second_ : *first_; }
  static PeerId Inner(PeerId peer) { return peer & ~kSecondBit; }

  std::unique_ptr<ServerTransport> first_;
  std::unique_ptr<ServerTransport> second_;
  std::vector<TransportEvent> secondEvents_;
  std::vector<PeerId> firstPeers_;
  std::vector<PeerId> secondPeers_;
};

}  // namespace gb::server
