/*
 * Builds the server's listening stack from the bottom up: the identity key, the bound ENet
 * transport, then the sealing layer that takes ENet over. Open returns null and fills the error if
 * the key or the bind fails. The finished stack is handed out by TakeTransport, while the listener
 * keeps the identity that the sessions go on using.
 */
#include "server/SealedListener.h"

#include <fmt/format.h>

#include "platform/net/EnetServerTransport.h"
#include "platform/net/session/SealedServerTransport.h"
#include "platform/net/session/ServerIdentity.h"

namespace gb::server {

std::unique_ptr<SealedListener> SealedListener::Open(const std::string& bind, std::uint16_t port,
                                                     const ServerConfig& config, const std::string& key_file,
                                                     std::string& error) {
  std::unique_ptr<SealedListener> door(new SealedListener());
  std::string keyError;
  door->identity_ = session::ServerIdentity::LoadOrCreate(key_file, keyError);
  if (!door->identity_) {
    error = "cannot use the server key: " + keyError;
    return nullptr;
  }
  door->keyFile_ = key_file;
  auto enet = std::make_unique<EnetServerTransport>();
  // ENet refuses much larger packets itself; the core counts those it still sees.
  if (!enet->Bind(bind, port, config.maxPeers, config.maxMessageBytes * 2 + session::kSealOverhead)) {
    error = fmt::format("cannot listen on {}:{}", bind, port);
    return nullptr;
  }
  enet->SetAdmission(config.admission);
  // Taken before the std::move below empties enet. This pointer and sealed_ own nothing, so Enet()
  // and Sealed() may be used only while the transport lives.
  door->enet_ = enet.get();
  door->port_ = enet->Port();
  session::SealedServerOptions sealing;
  sealing.handshakesPerHost = config.handshakesPerHost;
  sealing.handshakeTimeout = config.handshakeTimeout;
  auto sealed = std::make_unique<session::SealedServerTransport>(std::move(enet), *door->identity_, sealing);
  door->sealed_ = sealed.get();
  door->transport_ = std::move(sealed);
  return door;
}

SealedListener::~SealedListener() = default;

// A second call returns null, because the first moved the pointer out.
std::unique_ptr<ServerTransport> SealedListener::TakeTransport() { return std::move(transport_); }

std::string SealedListener::Fingerprint() const { return identity_->Fingerprint(); }

}  // namespace gb::server
