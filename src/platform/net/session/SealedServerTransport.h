#pragma once
// SealedServerTransport: the server end of sealed sessions over any server transport
// (ENet for real use). A new connection must greet with the server's wire version and
// finish the key exchange (Handshake.h), signed by the server's identity key; the core
// above hears of it only then (Connected, with the address), so
// every message of the room protocol it sees or sends is sealed on the wire. Each
// connection has its own keys: a relay to many peers is sealed once per peer.
//
// What costs only its sender: a packet that does not open, repeats or is too old is
// dropped and counted; a greeting of another version is answered with the refusal its
// client reads and closed; a broken greeting, or a session not open in time, is closed.
// Handshakes in flight are limited per host, so one host cannot hold every exchange.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/net/Transport.h"
#include "platform/net/session/Handshake.h"
#include "platform/net/session/SessionCipher.h"

namespace gb::session {

struct SealedServerOptions {
  // Seconds from the transport's connect to the client's key confirmation (an empty
  // sealed packet sent as soon as it has checked the accept).
  double handshakeTimeout = 5.0;
  // Connections of one host that may be in the key exchange at once.
  int handshakesPerHost = 32;
};

struct SessionServerCounters {
  std::uint64_t opened = 0;           // sessions that finished the exchange
  std::uint64_t wrongVersion = 0;     // greetings (or old logins) of another version
  std::uint64_t brokenGreetings = 0;  // first packets that were no greeting
  std::uint64_t timedOut = 0;         // exchanges not finished in time
  std::uint64_t busy = 0;             // refused: the host had too many exchanges in flight
  SealCounters packets;               // over all sessions, past ones included
};

class SealedServerTransport final : public ServerTransport {
 public:
  using Clock = std::function<double()>;
  // `clock` gives seconds (a steady clock when empty); `identity` must outlive this.
  SealedServerTransport(std::unique_ptr<ServerTransport> inner, const ServerIdentity& identity,
                        SealedServerOptions options = {}, Clock clock = {});
  ~SealedServerTransport() override;

  void Poll(std::vector<TransportEvent>& out, int timeout_ms) override;
  void Send(PeerId peer, wire::Channel channel, std::span<const std::uint8_t> packet) override;
  void SendToMany(std::span<const PeerId> peers, wire::Channel channel, std::span<const std::uint8_t> packet) override;
  std::size_t QueuedBytes(PeerId peer) const override { return inner_->QueuedBytes(peer); }
  void Flush() override { inner_->Flush(); }
  void Disconnect(PeerId peer) override;
  void Close(PeerId peer, wire::CloseReason reason) override;
  // What the session had not delivered, opened again (the core sends it on the session
  // that takes the seat back).
  Undelivered Abandon(PeerId peer) override;
  bool Backlogged() const override { return inner_->Backlogged(); }

  const SessionServerCounters& Counters() const { return counters_; }
  ServerTransport& Inner() { return *inner_; }
  std::size_t Handshaking() const { return handshaking_.size(); }

 private:
  struct Session {
    enum class Stage { Greeting, Opening, Open } stage = Stage::Greeting;
    std::string address;
    std::string host;
    double deadline = 0.0;
    std::unique_ptr<SessionCipher> cipher;
  };
  void Take(TransportEvent& e, std::vector<TransportEvent>& out);
  void Greet(PeerId peer, Session& s, const TransportEvent& e);
  void OpenPacket(PeerId peer, Session& s, TransportEvent& e, std::vector<TransportEvent>& out);
  void End(PeerId peer, std::optional<wire::CloseReason> reason);
  void ExpireHandshakes(double now);
  void LeaveHandshake(Session& s);
  void Count(SessionCipher::Opened result);

  std::unique_ptr<ServerTransport> inner_;
  const ServerIdentity& identity_;
  SealedServerOptions options_;
  Clock clock_;
  std::unordered_map<PeerId, Session> sessions_;
  // Exchanges in flight per host.
  std::unordered_map<std::string, int> handshaking_;
  std::deque<std::pair<double, PeerId>> deadlines_;
  std::vector<TransportEvent> inbound_;
  std::vector<std::uint8_t> sealed_;
  SessionServerCounters counters_;
};

}  // namespace gb::session
