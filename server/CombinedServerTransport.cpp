/*
 * Merges the events of two transports into one list and splits up the calls that come back. Poll
 * tags the peer ids of the second transport; a call that takes peers tests the tag to pick a
 * transport and strips it before passing the id on. Flush and Backlogged take no peer and concern
 * both.
 */
#include "server/CombinedServerTransport.h"

#include <utility>

namespace gb::server {

CombinedServerTransport::CombinedServerTransport(std::unique_ptr<ServerTransport> first,
                                                 std::unique_ptr<ServerTransport> second)
    : first_(std::move(first)), second_(std::move(second)) {}

void CombinedServerTransport::Poll(std::vector<TransportEvent>& out, int timeout_ms) {
  first_->Poll(out, 0);
  secondEvents_.clear();
  // Waits only while `out` is still empty, so events already in hand are not held back.
  second_->Poll(secondEvents_, out.empty() ? timeout_ms : 0);
  for (TransportEvent& e : secondEvents_) {
    // Peer 5 becomes 0x80000005. Both transports must leave the top bit of their own ids clear, or
    // calls would reach the wrong peer.
    e.peer |= kSecondBit;
    out.push_back(std::move(e));
  }
}

void CombinedServerTransport::Send(PeerId peer, wire::Channel channel, std::span<const std::uint8_t> packet) {
  Of(peer).Send(Inner(peer), channel, packet);
}

void CombinedServerTransport::SendToMany(std::span<const PeerId> peers, wire::Channel channel,
                                         std::span<const std::uint8_t> packet) {
  firstPeers_.clear();
  secondPeers_.clear();
  // Two lists give each transport one call with its own ids.
  for (PeerId p : peers) ((p & kSecondBit) != 0 ? secondPeers_ : firstPeers_).push_back(Inner(p));
  if (!firstPeers_.empty()) first_->SendToMany(firstPeers_, channel, packet);
  if (!secondPeers_.empty()) second_->SendToMany(secondPeers_, channel, packet);
}

std::size_t CombinedServerTransport::QueuedBytes(PeerId peer) const { return Of(peer).QueuedBytes(Inner(peer)); }

void CombinedServerTransport::Flush() {
  first_->Flush();
  second_->Flush();
}

void CombinedServerTransport::Disconnect(PeerId peer) { Of(peer).Disconnect(Inner(peer)); }

void CombinedServerTransport::Close(PeerId peer, wire::CloseReason reason) { Of(peer).Close(Inner(peer), reason); }

Undelivered CombinedServerTransport::Abandon(PeerId peer) { return Of(peer).Abandon(Inner(peer)); }

bool CombinedServerTransport::Backlogged() const { return first_->Backlogged() || second_->Backlogged(); }

}  // namespace gb::server
