/*
 * Builds an in-process server over a loopback network and drives it with the caller's clock. The
 * constructor opens the accounts, picks the transports, then hands both to the host. Step moves
 * network time on before pumping, while Pump handles arrivals at the unchanged time.
 */
#include "server/EmbeddedServer.h"

#include "common/Log.h"
#include "server/CombinedServerTransport.h"
#include "server/SealedListener.h"

namespace gb::server {

EmbeddedServer::EmbeddedServer(const EmbeddedOptions& options) : network_(options.network) {
  accounts_ = AccountService::Open(options.database, options.config.gameVersion);
  // The host gets a bare pointer to the accounts, null when they did not open, so accounts_ must
  // be set first and outlive it.
  host_ = std::make_unique<ServerHost>(Transports(options), options.config, accounts_.get());
}

std::unique_ptr<ServerTransport> EmbeddedServer::Transports(const EmbeddedOptions& options) {
  if (!options.listen) return network_.Listen();
  const EmbeddedListen& l = *options.listen;
  door_ = SealedListener::Open(l.bind, l.port, options.config, l.keyFile, listenError_);
  if (!door_) {
    log::Warning("This game's server is for this window alone: {}", listenError_);
    return network_.Listen();
  }
  log::Info("This game's server also listens on {}:{} (key fingerprint {})", l.bind, door_->Port(),
            door_->Fingerprint());
  return std::make_unique<CombinedServerTransport>(network_.Listen(), door_->TakeTransport());
}

std::optional<std::uint16_t> EmbeddedServer::ListeningPort() const {
  if (!door_) return std::nullopt;
  return door_->Port();
}

EmbeddedServer::~EmbeddedServer() {
  // The host goes before the accounts, door and network it uses.
  host_->Shutdown();
  host_.reset();
}

void EmbeddedServer::Step(double dt) {
  network_.Advance(dt);
  Pump();
}

void EmbeddedServer::Pump() { host_->Pump(network_.Now()); }

}  // namespace gb::server
