#pragma once
// SealedListener: a room server's door on the network: ENet bound to HOST:PORT with the
// per-host admission limits, and sealed sessions under the server's identity key on top.
// The dedicated server listens through one; so does the server inside `gasbound play`,
// so that a second window on this computer can find and join it.
//
//   std::string error;
//   auto door = SealedListener::Open("127.0.0.1", 7350, config, "server.key", error);
//   ServerHost host(door->TakeTransport(), config, accounts);   // door outlives host
#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/Transport.h"
#include "server/ServerConfig.h"

namespace gb {
class EnetServerTransport;
namespace session {
class SealedServerTransport;
class ServerIdentity;
}  // namespace session
}  // namespace gb

namespace gb::server {

class SealedListener {
 public:
  // The key file is made on first use (owner-only). Null, with the cause, when the key
  // cannot be used or the address cannot be bound.
  static std::unique_ptr<SealedListener> Open(const std::string& bind, std::uint16_t port, const ServerConfig& config,
                                              const std::string& key_file, std::string& error);
  ~SealedListener();
  SealedListener(const SealedListener&) = delete;
  SealedListener& operator=(const SealedListener&) = delete;

  // The sealed transport for a ServerHost, once; this listener must outlive it (the
  // sessions are signed with the identity it keeps).
  std::unique_ptr<ServerTransport> TakeTransport();

  std::uint16_t Port() const { return port_; }
  const std::string& KeyFile() const { return keyFile_; }
  std::string Fingerprint() const;
  // For the refusal summaries: what the door turned away.
  EnetServerTransport& Enet() { return *enet_; }
  session::SealedServerTransport& Sealed() { return *sealed_; }

 private:
  SealedListener() = default;

  std::unique_ptr<session::ServerIdentity> identity_;
  std::unique_ptr<ServerTransport> transport_;
  EnetServerTransport* enet_ = nullptr;
  session::SealedServerTransport* sealed_ = nullptr;
  std::uint16_t port_ = 0;
  std::string keyFile_;
};

}  // namespace gb::server
