/*
 * Builds and reads the plain packets of the key exchange for both ends. The client object makes a
 * key pair, sends its public half in the greeting and later checks the answer with the same pair,
 * so one object must serve both steps of one connection. AnswerGreeting does the server's whole
 * part in a single call and keeps no state. Results on both sides start as Broken and become
 * Accepted only after the last check, so an early return needs no cleanup of the kind.
 */
#include "platform/net/session/Handshake.h"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <cstring>

#include "common/Printable.h"
#include "platform/net/wire/Codec.h"

namespace gb::session {
namespace {

// A type byte and a version byte come before the keys: with 32-byte keys a greeting is 34 bytes.
constexpr std::size_t kGreetingBytes = 2 + kKeyBytes;
constexpr std::size_t kAcceptBytes = 2 + 2 * kKeyBytes + ServerIdentity::kSignatureBytes;
// The text's length travels in one byte, so this must stay at or below 255.
constexpr std::size_t kMaxRefusalText = 200;
constexpr char kSignedLabel[] = "gasbound key exchange";

// Raw pointers to kKeyBytes buffers go to libsodium, which writes its own sizes; a mismatch would
// overrun them.
static_assert(crypto_kx_PUBLICKEYBYTES == kKeyBytes && crypto_kx_SESSIONKEYBYTES == kKeyBytes);

// What the identity key signs: a label, the version, the client's key, the server's key.
std::vector<std::uint8_t> SignedPart(std::uint8_t version, const std::uint8_t* client_key,
                                     const std::uint8_t* server_key) {
  // sizeof counts the label's closing zero, so the label takes 22 bytes and the whole message 22 +
  // 1 + 64 = 87. Both ends must build exactly the same bytes or the signature fails.
  std::vector<std::uint8_t> m(sizeof kSignedLabel + 1 + 2 * kKeyBytes);
  std::memcpy(m.data(), kSignedLabel, sizeof kSignedLabel);
  m[sizeof kSignedLabel] = version;
  std::memcpy(m.data() + sizeof kSignedLabel + 1, client_key, kKeyBytes);
  std::memcpy(m.data() + sizeof kSignedLabel + 1 + kKeyBytes, server_key, kKeyBytes);
  return m;
}

// An old client speaks the plain "GB" protocol and sends its login first: it is told in
// its own format, as a failed login, which it shows.
std::vector<std::uint8_t> OldClientRefusal(std::uint8_t client_version, std::uint8_t server_version) {
  std::vector<std::uint8_t> out;
  wire::Encode(wire::AuthFailed{WrongVersionText(client_version, server_version)}, out);
  // Byte 2 of a "GB" packet is its version, the same byte AnswerGreeting reads. The client's own
  // number goes there in place of the encoder's.
  out[2] = client_version;
  return out;
}

}  // namespace

void SessionKeys::Wipe() {
  // sodium_memzero is not optimised away, as a plain memset of dying memory may be.
  sodium_memzero(send.data(), send.size());
  sodium_memzero(receive.data(), receive.size());
}

std::string WrongVersionText(int client_version, int server_version) {
  return fmt::format("wrong version (client {}, server {})", client_version, server_version);
}

ClientHandshake::ClientHandshake(std::uint8_t version) : version_(version) {
  crypto_kx_keypair(public_.data(), secret_.data());
}

ClientHandshake::~ClientHandshake() { sodium_memzero(secret_.data(), secret_.size()); }

std::vector<std::uint8_t> ClientHandshake::Greeting() const {
  std::vector<std::uint8_t> g(kGreetingBytes);
  g[0] = kGreetingType;
  g[1] = version_;
  std::memcpy(g.data() + 2, public_.data(), kKeyBytes);
  return g;
}

// Checks in order: refusal, exact size and type, version, signature, key agreement. The answer's
// keys are filled only when all of them pass, and the caller must wipe them.
ClientHandshake::Answer ClientHandshake::Read(std::span<const std::uint8_t> packet) const {
  Answer a;
  if (packet.size() >= 5 && packet[0] == kRefusalType) {
    // The declared length is cut to what arrived: a 12-byte packet that claims 50 characters
    // yields 7.
    const std::size_t n = std::min<std::size_t>(packet[4], packet.size() - 5);
    const std::string text(reinterpret_cast<const char*>(packet.data() + 5), n);
    a.kind = Answer::Kind::Refused;
    // Any reason byte other than WrongVersion, unknown ones included, is taken as Busy.
    a.refusal = static_cast<RefusalReason>(packet[3]) == RefusalReason::WrongVersion ? RefusalReason::WrongVersion
                                                                                     : RefusalReason::Busy;
    // The packet holds the server's version first and the client's second, the reverse of the
    // function's arguments. Text from the server goes through Printable because it is shown to the
    // player.
    a.text = static_cast<RefusalReason>(packet[3]) == RefusalReason::WrongVersion
                 ? WrongVersionText(packet[2], packet[1])
                 : Printable(text, kMaxRefusalText);
    return a;
  }
  // The exact size is what keeps the fixed offsets below inside the packet.
  if (packet.size() != kAcceptBytes || packet[0] != kAcceptType) {
    a.text = fmt::format("the server's answer to the key exchange is not one ({} bytes)", packet.size());
    return a;
  }
  if (packet[1] != version_) {
    a.text = WrongVersionText(version_, packet[1]);
    a.kind = Answer::Kind::Refused;
    return a;
  }
  const std::uint8_t* identity = packet.data() + 2;
  const std::uint8_t* serverKx = identity + kKeyBytes;
  const std::uint8_t* signature = serverKx + kKeyBytes;
  // Uses this object's own public key, not one from the packet, so a signature made for another
  // greeting does not verify.
  const auto signedPart = SignedPart(version_, public_.data(), serverKx);
  if (crypto_sign_verify_detached(signature, signedPart.data(), signedPart.size(), identity) != 0) {
    a.text = "the server's key exchange is not signed by the key it presents";
    return a;
  }
  SessionKey toClient{}, toServer{};
  // libsodium fills the receiving key first and the sending key second; it fails on a public key
  // it cannot accept.
  if (crypto_kx_client_session_keys(toClient.data(), toServer.data(), public_.data(), secret_.data(), serverKx) != 0) {
    a.text = "the server's exchange key is not usable";
    return a;
  }
  a.kind = Answer::Kind::Accepted;
  std::memcpy(a.serverKey.data(), identity, kKeyBytes);
  a.keys.send = toServer;
  a.keys.receive = toClient;
  sodium_memzero(toClient.data(), toClient.size());
  sodium_memzero(toServer.data(), toServer.size());
  return a;
}

std::vector<std::uint8_t> RefusalPacket(RefusalReason reason, std::uint8_t server_version, std::uint8_t client_version,
                                        const std::string& text) {
  // The cut keeps the length within byte 4 and within what Read shows.
  const std::size_t n = std::min(text.size(), kMaxRefusalText);
  std::vector<std::uint8_t> out(5 + n);
  out[0] = kRefusalType;
  out[1] = server_version;
  out[2] = client_version;
  out[3] = static_cast<std::uint8_t>(reason);
  out[4] = static_cast<std::uint8_t>(n);
  std::memcpy(out.data() + 5, text.data(), n);
  return out;
}

ServerAnswer AnswerGreeting(std::span<const std::uint8_t> packet, const ServerIdentity& identity,
                            std::uint8_t version) {
  ServerAnswer a;
  if (packet.size() >= 3 && packet[0] == 'G' && packet[1] == 'B') {
    a.kind = ServerAnswer::Kind::WrongVersion;
    a.clientVersion = packet[2];
    a.reply = OldClientRefusal(packet[2], version);
    return a;
  }
  if (packet.size() < 2 || packet[0] != kGreetingType) return a;
  a.clientVersion = packet[1];
  if (packet[1] != version) {
    a.kind = ServerAnswer::Kind::WrongVersion;
    a.reply = RefusalPacket(RefusalReason::WrongVersion, version, packet[1], WrongVersionText(packet[1], version));
    return a;
  }
  // The size is checked after the version, so a greeting of another version and another length
  // still gets a proper refusal.
  if (packet.size() != kGreetingBytes) return a;
  const std::uint8_t* clientKx = packet.data() + 2;
  std::uint8_t serverKx[kKeyBytes], serverSecret[crypto_kx_SECRETKEYBYTES];
  crypto_kx_keypair(serverKx, serverSecret);
  SessionKey toServer{}, toClient{};
  // Again the receiving key comes first, so the client's sending key equals toServer here. The
  // secret is wiped before the result is looked at, which covers the failure path too.
  const bool ok =
      crypto_kx_server_session_keys(toServer.data(), toClient.data(), serverKx, serverSecret, clientKx) == 0;
  sodium_memzero(serverSecret, sizeof serverSecret);
  if (!ok) return a;
  const auto signature = identity.Sign(SignedPart(version, clientKx, serverKx));
  a.reply.resize(kAcceptBytes);
  a.reply[0] = kAcceptType;
  a.reply[1] = version;
  std::memcpy(a.reply.data() + 2, identity.Public().data(), kKeyBytes);
  std::memcpy(a.reply.data() + 2 + kKeyBytes, serverKx, kKeyBytes);
  std::memcpy(a.reply.data() + 2 + 2 * kKeyBytes, signature.data(), signature.size());
  a.kind = ServerAnswer::Kind::Accepted;
  a.keys.send = toClient;
  a.keys.receive = toServer;
  sodium_memzero(toClient.data(), toClient.size());
  sodium_memzero(toServer.data(), toServer.size());
  return a;
}

}  // namespace gb::session
