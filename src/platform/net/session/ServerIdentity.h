#pragma once
// ServerIdentity: the server's long-lived Ed25519 key pair, which signs its half of every
// key exchange so a client can tell this server from anyone on the path. Kept in a file
// that only its owner may read:
//   gasbound-server-key v1
//   <the 32-byte seed in hex>
// made on first start (atomically: a half-written key file is never left behind, and two
// servers starting at once end up with the same one). A key file that others may read
// is refused, as ssh refuses one.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/net/session/SessionTypes.h"

namespace gb::session {

class ServerIdentity {
 public:
  static constexpr std::size_t kSignatureBytes = 64;
  using Signature = std::array<std::uint8_t, kSignatureBytes>;

  // Reads the key file, or makes it when there is none. Null and `error` set when it
  // cannot be read, made, or is open to others.
  static std::unique_ptr<ServerIdentity> LoadOrCreate(const std::string& path, std::string& error);
  // A fresh key that lives in memory only (tests, benchmarks).
  static std::unique_ptr<ServerIdentity> Ephemeral();
  ~ServerIdentity();
  ServerIdentity(const ServerIdentity&) = delete;
  ServerIdentity& operator=(const ServerIdentity&) = delete;

  const PublicKey& Public() const { return public_; }
  std::string Fingerprint() const { return session::Fingerprint(public_); }
  Signature Sign(std::span<const std::uint8_t> message) const;

 private:
  ServerIdentity() = default;
  void FromSeed(const std::uint8_t* seed);
  PublicKey public_{};
  std::array<std::uint8_t, 64> secret_{};
};

}  // namespace gb::session
