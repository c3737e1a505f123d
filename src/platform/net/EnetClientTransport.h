#pragma once
// The client end over ENet (UDP): channel 0 reliable and ordered, channel 1 unreliable
// and sequenced. Connecting gives up after connect_timeout_ms without an answer (0: the
// same as timeout_ms); an established connection after timeout_ms without one.
#include <cstdint>
#include <string>

#include "platform/net/EnetLibrary.h"
#include "platform/net/Transport.h"

struct _ENetHost;
struct _ENetPeer;

namespace gb {

class EnetClientTransport final : public ClientTransport {
 public:
  EnetClientTransport(std::string host, std::uint16_t port, std::uint32_t timeout_ms = 5000,
                      std::uint32_t connect_timeout_ms = 0);
  ~EnetClientTransport() override;

  bool Connect() override;
  void Send(wire::Channel channel, std::span<const std::uint8_t> packet) override;
  void Flush() override;
  void Poll(std::vector<TransportEvent>& out) override;
  void Disconnect() override;
  void Cut() override;
  std::string Describe() const override;
  double ConnectTimeoutSeconds() const override;

 private:
  EnetLibrary library_;
  std::string host_;
  std::uint16_t port_;
  std::uint32_t timeoutMs_;
  std::uint32_t connectTimeoutMs_;
  _ENetHost* enet_ = nullptr;
  _ENetPeer* peer_ = nullptr;
};

}  // namespace gb
