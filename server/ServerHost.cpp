/*
 * Drives a RoomServer from a transport: Pump turns transport events into calls on the core, and
 * the core answers through the ServerOutput methods, which pass straight on to the same transport.
 * The caller supplies the time, and that one value serves the whole pump.
 */
#include "server/ServerHost.h"

#include <algorithm>
#include <cmath>

namespace gb::server {

// transport_ is declared before core_, so it already exists when the core is given *this as its
// output, and it is destroyed after the core.
ServerHost::ServerHost(std::unique_ptr<ServerTransport> transport, ServerConfig config, AccountService* accounts)
    : transport_(std::move(transport)), core_(std::move(config), accounts, *this) {}

ServerHost::~ServerHost() = default;

void ServerHost::Pump(double now, int timeout_ms) {
  events_.clear();
  transport_->Poll(events_, timeout_ms);
  for (auto& e : events_) {
    switch (e.type) {
      case TransportEvent::Type::Connected: core_.OnConnect(e.peer, now, e.address); break;
      case TransportEvent::Type::Disconnected: core_.OnDisconnect(e.peer, now, e.lostLink); break;
      case TransportEvent::Type::Data: core_.OnPacket(e.peer, e.data, now); break;
    }
  }
  core_.FlushDue(now, transport_->Backlogged());
  transport_->Flush();
}

int ServerHost::WaitLimitMs(double now, int most_ms) const {
  // With 3.4 ms left and most_ms 10 this returns 4: rounding up avoids a wait of 0 that would
  // spin. Comparing with most_ms first keeps a far-off flush time out of the int cast.
  const double left = core_.NextFlushAt() - now;
  if (left >= most_ms / 1000.0) return most_ms;
  return left <= 0.0 ? 0 : static_cast<int>(std::ceil(left * 1000.0));
}

double ServerHost::PumpInterval() const {
  const ServerConfig& c = core_.Config();
  return c.flushInterval > 0.0 ? std::min(c.pumpInterval, c.flushInterval) : 0.0;
}

void ServerHost::Shutdown() {
  // Waiting streams are sent before CloseAll ends the connections they would travel on.
  core_.FlushBundles();
  core_.CloseAll();
  transport_->Flush();
}

void ServerHost::Send(PeerId peer, wire::Channel channel, std::span<const std::uint8_t> packet) {
  transport_->Send(peer, channel, packet);
}

void ServerHost::SendToMany(std::span<const PeerId> peers, wire::Channel channel,
                            std::span<const std::uint8_t> packet) {
  transport_->SendToMany(peers, channel, packet);
}

void ServerHost::Disconnect(PeerId peer) { transport_->Disconnect(peer); }

void ServerHost::Close(PeerId peer, wire::CloseReason reason) { transport_->Close(peer, reason); }
Undelivered ServerHost::Abandon(PeerId peer) { return transport_->Abandon(peer); }

}  // namespace gb::server
