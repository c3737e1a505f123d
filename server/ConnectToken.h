#pragma once
// ConnectTokens: the short-lived ticket with which one server of a cluster sends a player
// to another. Sealed (XChaCha20-Poly1305) with the key every server of the cluster holds,
// so only a server of the cluster can make or read one; it names the server it is for,
// the account, the room and when it expires (about 30 s on), and is taken once.
//
//   front door: token = tokens.Seal(claims)           (claims.address: the other server)
//   other server: tokens.Open(token, my_address, now, claims) == TokenVerdict::Ok
#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace gb::server {

inline constexpr std::size_t kClusterKeyBytes = 32;
using ClusterKey = std::array<std::uint8_t, kClusterKeyBytes>;

struct ConnectClaims {
  std::string address;  // the server that admits it (HOST:PORT, as advertised)
  std::string room;
  std::string userId;   // what the account service answered at the front door
  std::string account;  // the stored account ("" for a login without one)
  std::string gameVersion;
  int gold = 0, gem = 0, exp = 0, level = 0;
  std::int64_t expiresAt = 0;  // Unix seconds
};

enum class TokenVerdict { Ok, Malformed, Forged, Expired, WrongServer, Replayed };
const char* TokenVerdictText(TokenVerdict verdict);

class ConnectTokens {
 public:
  // How long a token is good for.
  static constexpr std::int64_t kLifetimeSeconds = 30;

  explicit ConnectTokens(const ClusterKey& key);
  ~ConnectTokens();
  ConnectTokens(const ConnectTokens&) = delete;
  ConnectTokens& operator=(const ConnectTokens&) = delete;

  // Base64 (URL alphabet, no padding) text; claims.expiresAt as given.
  std::string Seal(const ConnectClaims& claims) const;
  // Checks the seal, the server it is for, the expiry, and that it was not taken before.
  TokenVerdict Open(const std::string& token, const std::string& my_address, std::int64_t now, ConnectClaims& claims);

 private:
  ClusterKey key_;
  // Nonces of tokens taken, with their expiry: one token, one admission.
  std::map<std::string, std::int64_t> taken_;
};

}  // namespace gb::server
