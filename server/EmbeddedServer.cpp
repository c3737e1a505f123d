/*
 * Wires a loopback network, an account database and a host together, and drives them by the
 * caller's time.
 */
#include "server/EmbeddedServer.h"

namespace gb::server {

EmbeddedServer::EmbeddedServer(EmbeddedOptions options) : network_(options.network) {
  accounts_ = AccountService::Open(options.database, options.config.gameVersion);
  // The host gets a null account pointer when the database did not open.
  host_ = std::make_unique<ServerHost>(network_.Listen(), options.config, accounts_.get());
}

EmbeddedServer::~EmbeddedServer() {
  // The host borrows the accounts and the network, so it goes first.
  host_->Shutdown();
  host_.reset();
}

void EmbeddedServer::Step(double dt) {
  network_.Advance(dt);
  Pump();
}

void EmbeddedServer::Pump() { host_->Pump(network_.Now()); }

}  // namespace gb::server
