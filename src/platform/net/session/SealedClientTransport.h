#pragma once
// SealedClientTransport: a client end whose every payload is sealed (SessionCipher), over
// any client transport (ENet for real use). On the inner transport's connect it greets
// the server and checks its signed answer against the key kept for the address
// (ServerTrust); only then is Connected passed up, so the room
// protocol's first message (the login) already goes sealed. A refusal (wrong version, a
// changed server key, a broken exchange) closes the link and is passed up as a
// Disconnected event with its Ending and a reason for the player. Packets that do not
// open are dropped and counted, never passed up.
#include <memory>
#include <optional>
#include <string>

#include "platform/net/Transport.h"
#include "platform/net/session/Handshake.h"
#include "platform/net/session/ServerTrust.h"
#include "platform/net/session/SessionCipher.h"

namespace gb::session {

class SealedClientTransport final : public ClientTransport {
 public:
  // `address` names the server in the trust store ("host:port"); `trust` may be null only
  // where any key will do (benchmarks' own servers).
  SealedClientTransport(std::unique_ptr<ClientTransport> inner, std::string address, std::optional<ServerTrust> trust,
                        std::uint8_t version = wire::kProtocolVersion);
  ~SealedClientTransport() override;

  bool Connect() override;
  void Send(wire::Channel channel, std::span<const std::uint8_t> packet) override;
  void Flush() override;
  void Poll(std::vector<TransportEvent>& out) override;
  void Disconnect() override;
  void Cut() override;
  std::string Describe() const override { return inner_->Describe(); }

  bool Open() const { return cipher_ != nullptr; }
  // The key the server signed with (once open).
  const PublicKey& ServerKey() const { return serverKey_; }
  const SealCounters& Counters() const;
  // What the server sent that was not sealed or did not open, and the handshake's own.
  std::uint64_t HandshakeFailures() const { return handshakeFailures_; }

 private:
  void Take(TransportEvent& e, std::vector<TransportEvent>& out);
  void End(TransportEvent::Ending ending, std::string reason, std::vector<TransportEvent>& out);

  std::unique_ptr<ClientTransport> inner_;
  std::string address_;
  std::optional<ServerTrust> trust_;
  std::uint8_t version_;
  std::unique_ptr<ClientHandshake> handshake_;
  std::unique_ptr<SessionCipher> cipher_;
  PublicKey serverKey_{};
  bool ended_ = false;
  bool greeted_ = false;
  std::uint64_t handshakeFailures_ = 0;
  std::vector<TransportEvent> inbound_;
  std::vector<std::uint8_t> sealed_;
  SealCounters none_;
};

}  // namespace gb::session
