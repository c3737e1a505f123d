#pragma once
// The key exchange that opens a sealed session, in one round trip, before anything of
// the room protocol crosses:
//   client -> server  greeting  0xE1 | wire version | client's X25519 key (crypto_kx)
//   server -> client  accept    0xE2 | wire version | identity key (Ed25519) | server's
//                               X25519 key | signature by the identity key over both
//                               X25519 keys and the version
//                     or refusal 0xE3 | server version | client version | reason | text
// Both exchange keys are made for this session alone; the signature covers the client's
// fresh key, so an old accept cannot be replayed to a new client. crypto_kx gives each
// direction its own key. Only these three packets (and the refusal an old client of the
// "GB" protocol gets in its own format) are plain; they hold keys, versions and the
// refusal's text, nothing of a player.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/net/session/ServerIdentity.h"
#include "platform/net/session/SessionTypes.h"

namespace gb::session {

inline constexpr std::uint8_t kGreetingType = 0xE1;
inline constexpr std::uint8_t kAcceptType = 0xE2;
inline constexpr std::uint8_t kRefusalType = 0xE3;

enum class RefusalReason : std::uint8_t { WrongVersion = 1, Busy = 2 };

// The two directions' keys, as one end sees them.
struct SessionKeys {
  SessionKey send{};
  SessionKey receive{};
  void Wipe();
};

// "wrong version (client X, server Y)": what both ends say when the versions differ.
std::string WrongVersionText(int client_version, int server_version);

class ClientHandshake {
 public:
  explicit ClientHandshake(std::uint8_t version);
  ~ClientHandshake();
  ClientHandshake(const ClientHandshake&) = delete;
  ClientHandshake& operator=(const ClientHandshake&) = delete;

  std::vector<std::uint8_t> Greeting() const;

  struct Answer {
    enum class Kind { Accepted, Refused, Broken } kind = Kind::Broken;
    PublicKey serverKey{};                                // Accepted: the identity key that signed
    SessionKeys keys;                                     // Accepted
    std::string text;                                     // Refused: why, for the player; Broken: what was wrong
    RefusalReason refusal = RefusalReason::WrongVersion;  // Refused
  };
  // Reads the server's answer to the greeting.
  Answer Read(std::span<const std::uint8_t> packet) const;

 private:
  std::uint8_t version_;
  PublicKey public_{};
  std::array<std::uint8_t, 32> secret_{};
};

struct ServerAnswer {
  enum class Kind {
    Accepted,      // reply is the accept; keys hold the session's
    WrongVersion,  // reply is the refusal, in a form the client reads
    Broken,        // not a greeting: nothing to reply
  } kind = Kind::Broken;
  std::vector<std::uint8_t> reply;
  SessionKeys keys;
  int clientVersion = -1;
};
ServerAnswer AnswerGreeting(std::span<const std::uint8_t> packet, const ServerIdentity& identity, std::uint8_t version);
// A refusal for a greeting that is fine but cannot be taken now.
std::vector<std::uint8_t> RefusalPacket(RefusalReason reason, std::uint8_t server_version, std::uint8_t client_version,
                                        const std::string& text);

}  // namespace gb::session
