/*
 * Wraps an inner client transport and passes only opened packets up. The inner Connected event
 * starts the greeting instead of going up; the first data packet after it must be the server's
 * answer, and once that is accepted the cipher is made and a Connected event of this class's own
 * is pushed. From then on the existence of the cipher is what marks the session as open. ended_
 * silences Send and Poll until the next Connect.
 */
#include "platform/net/session/SealedClientTransport.h"

#include "common/Log.h"

namespace gb::session {

SealedClientTransport::SealedClientTransport(std::unique_ptr<ClientTransport> inner, std::string address,
                                             std::optional<ServerTrust> trust, std::uint8_t version)
    : inner_(std::move(inner)), address_(std::move(address)), trust_(std::move(trust)), version_(version) {}

SealedClientTransport::~SealedClientTransport() = default;

const SealCounters& SealedClientTransport::Counters() const { return cipher_ ? cipher_->Counters() : none_; }

bool SealedClientTransport::Connect() {
  // A reconnect starts from nothing: the old cipher goes and a new handshake makes a fresh key
  // pair.
  cipher_.reset();
  ended_ = false;
  greeted_ = false;
  handshake_ = std::make_unique<ClientHandshake>(version_);
  return inner_->Connect();
}

void SealedClientTransport::Send(wire::Channel channel, std::span<const std::uint8_t> packet) {
  // Nothing of the room protocol leaves before the session is open.
  if (!cipher_ || ended_) return;
  cipher_->Seal(channel, packet, sealed_);
  inner_->Send(channel, sealed_);
}

void SealedClientTransport::Flush() { inner_->Flush(); }

void SealedClientTransport::Disconnect() {
  ended_ = true;
  inner_->Disconnect();
}

void SealedClientTransport::Cut() {
  ended_ = true;
  inner_->Cut();
}

void SealedClientTransport::Poll(std::vector<TransportEvent>& out) {
  if (ended_) return;
  inbound_.clear();
  inner_->Poll(inbound_);
  for (auto& e : inbound_) {
    Take(e, out);
    // Events left in the batch are dropped, so nothing follows the Disconnected event that End
    // pushed.
    if (ended_) return;
  }
}

// The inner Disconnect yields no event by its contract, so the one for the layer above is made
// here.
void SealedClientTransport::End(TransportEvent::Ending ending, std::string reason, std::vector<TransportEvent>& out) {
  ++handshakeFailures_;
  log::Warning("Connection to {} closed: {}", address_, reason);
  inner_->Disconnect();
  ended_ = true;
  TransportEvent e;
  e.type = TransportEvent::Type::Disconnected;
  e.ending = ending;
  e.reason = std::move(reason);
  out.push_back(std::move(e));
}

void SealedClientTransport::Take(TransportEvent& e, std::vector<TransportEvent>& out) {
  switch (e.type) {
    case TransportEvent::Type::Connected: {
      greeted_ = true;
      const auto greeting = handshake_->Greeting();
      inner_->Send(wire::Channel::Reliable, greeting);
      inner_->Flush();
      return;
    }
    case TransportEvent::Type::Disconnected:
      if (!cipher_ && handshake_ && e.ending == TransportEvent::Ending::None) {
        // Closed in the middle of the exchange: most likely a server of another protocol,
        // which cannot say so in a way this client reads.
        e.ending = TransportEvent::Ending::HandshakeFailed;
        e.reason = "the server closed the connection during the key exchange (it may run another version)";
        // A refused connect (no answer at all) says nothing of the kind.
        if (!greeted_) e = TransportEvent{TransportEvent::Type::Disconnected};
      }
      out.push_back(std::move(e));
      return;
    case TransportEvent::Type::Data: break;
  }
  if (cipher_) {
    // A packet that does not open is dropped without closing the link, so a forged one cannot end
    // the session.
    if (cipher_->Open(e.channel, e.data) == SessionCipher::Opened::Ok) out.push_back(std::move(e));
    return;
  }
  ClientHandshake::Answer a = handshake_->Read(e.data);
  switch (a.kind) {
    case ClientHandshake::Answer::Kind::Refused:
      // A busy server has no Ending of its own and is passed up as HandshakeFailed, with its text
      // as the reason.
      return End(a.refusal == RefusalReason::WrongVersion ? TransportEvent::Ending::WrongVersion
                                                          : TransportEvent::Ending::HandshakeFailed,
                 a.text, out);
    case ClientHandshake::Answer::Kind::Broken:
      return End(TransportEvent::Ending::HandshakeFailed, "key exchange failed: " + a.text, out);
    case ClientHandshake::Answer::Kind::Accepted: break;
  }
  // The signature only proves that the server holds the key it presents; this check ties that key
  // to the address. Without a trust store any key passes.
  if (trust_) {
    const ServerTrust::Verdict v = trust_->Check(address_, a.serverKey);
    if (!v.trusted) return End(TransportEvent::Ending::ServerKeyChanged, v.refusal, out);
  }
  serverKey_ = a.serverKey;
  cipher_ = std::make_unique<SessionCipher>(a.keys.send, a.keys.receive);
  // The exchange is over, and the handshake's destructor wipes the secret key.
  handshake_.reset();
  // An empty sealed packet confirms the keys: the server opens the session on it, so the
  // link counts there from now, whatever the layer above sends next.
  cipher_->Seal(wire::Channel::Reliable, {}, sealed_);
  inner_->Send(wire::Channel::Reliable, sealed_);
  inner_->Flush();
  TransportEvent up;
  up.type = TransportEvent::Type::Connected;
  a.keys.Wipe();
  out.push_back(std::move(up));
}

}  // namespace gb::session
