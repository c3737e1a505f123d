/*
 * Wraps an inner server transport and lets the core see a peer only once its session is open. A
 * session moves through Greeting (waiting for the client's key), Opening (accept sent, cipher
 * made) and Open (a first packet opened), and Connected goes up at the last step. Until then it
 * counts against its host's limit and has a deadline. sessions_, handshaking_ and deadlines_ must
 * agree: whatever removes a session first calls LeaveHandshake, while deadline entries may go
 * stale and are skipped later.
 */
#include "platform/net/session/SealedServerTransport.h"

#include <sodium.h>

#include <chrono>

#include "common/Log.h"

namespace gb::session {

SealedServerTransport::SealedServerTransport(std::unique_ptr<ServerTransport> inner, const ServerIdentity& identity,
                                             SealedServerOptions options, Clock clock)
    : inner_(std::move(inner)), identity_(identity), options_(options), clock_(std::move(clock)) {
  // Without a given clock, time is seconds since construction on a clock that never goes back.
  if (!clock_) {
    const auto start = std::chrono::steady_clock::now();
    clock_ = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
  }
}

SealedServerTransport::~SealedServerTransport() = default;

// Events are taken before deadlines are checked, so a packet that opens a session in this poll
// still saves it. Deadlines are only looked at here, so Poll must keep being called.
void SealedServerTransport::Poll(std::vector<TransportEvent>& out, int timeout_ms) {
  inbound_.clear();
  inner_->Poll(inbound_, timeout_ms);
  for (auto& e : inbound_) Take(e, out);
  ExpireHandshakes(clock_());
}

void SealedServerTransport::Take(TransportEvent& e, std::vector<TransportEvent>& out) {
  switch (e.type) {
    case TransportEvent::Type::Connected: {
      const std::string host = HostOf(e.address);
      int& inFlight = handshaking_[host];
      // Counts only handshakes still under way: with a limit of 4, a fifth at the same time is
      // refused, while open sessions do not matter. A refused peer gets no session, so its later
      // events find none and are dropped.
      if (inFlight >= options_.handshakesPerHost) {
        ++counters_.busy;
        inner_->Send(e.peer, wire::Channel::Reliable,
                     RefusalPacket(RefusalReason::Busy, wire::kProtocolVersion, wire::kProtocolVersion,
                                   "too many connections from your address are starting; try again"));
        inner_->Close(e.peer, wire::CloseReason::SessionFailed);
        return;
      }
      ++inFlight;
      const double deadline = clock_() + options_.handshakeTimeout;
      Session& s = sessions_[e.peer];
      s.address = std::move(e.address);
      s.host = host;
      s.deadline = deadline;
      // Each deadline adds the same timeout to the clock, so appending keeps the queue sorted by
      // time.
      deadlines_.emplace_back(deadline, e.peer);
      return;
    }
    case TransportEvent::Type::Disconnected: {
      auto it = sessions_.find(e.peer);
      if (it == sessions_.end()) return;
      // The core only hears of the end of a peer whose Connected it was given.
      const bool known = it->second.stage == Session::Stage::Open;
      // A lost link of an open session stays until the core abandons it: what it did not
      // deliver is opened then.
      if (known && e.lostLink) {
        out.push_back(std::move(e));
        return;
      }
      // Does nothing for a session that opened, since it gave up its place then.
      LeaveHandshake(it->second);
      sessions_.erase(it);
      if (known) out.push_back(std::move(e));
      return;
    }
    case TransportEvent::Type::Data: {
      auto it = sessions_.find(e.peer);
      if (it == sessions_.end()) return;
      if (it->second.stage == Session::Stage::Greeting) return Greet(e.peer, it->second, e);
      return OpenPacket(e.peer, it->second, e, out);
    }
  }
}

void SealedServerTransport::Greet(PeerId peer, Session& s, const TransportEvent& e) {
  ServerAnswer a = AnswerGreeting(e.data, identity_, wire::kProtocolVersion);
  switch (a.kind) {
    case ServerAnswer::Kind::Accepted:
      // The accept goes to the inner transport directly, in plain form: the client has no keys
      // until it reads it.
      inner_->Send(peer, wire::Channel::Reliable, a.reply);
      s.cipher = std::make_unique<SessionCipher>(a.keys.send, a.keys.receive);
      a.keys.Wipe();
      s.stage = Session::Stage::Opening;
      return;
    case ServerAnswer::Kind::WrongVersion:
      ++counters_.wrongVersion;
      log::Debug("Peer {} ({}) speaks wire version {}; refused", peer, s.address, a.clientVersion);
      inner_->Send(peer, wire::Channel::Reliable, a.reply);
      // A client of the plain protocol reads the refusal as a failed login and shows it;
      // disconnect data would be read first, without the words.
      return End(peer, a.reply[0] == 'G' ? std::nullopt : std::optional(wire::CloseReason::WrongVersion));
    case ServerAnswer::Kind::Broken:
      ++counters_.brokenGreetings;
      log::Debug("Peer {} ({}) did not start with a greeting; closed", peer, s.address);
      // End erases the session, so s is a dangling reference afterwards and must not be used.
      return End(peer, wire::CloseReason::SessionFailed);
  }
}

void SealedServerTransport::OpenPacket(PeerId peer, Session& s, TransportEvent& e, std::vector<TransportEvent>& out) {
  const SessionCipher::Opened result = s.cipher->Open(e.channel, e.data);
  Count(result);
  // Packets that fail are counted and dropped; the link stays up, and a session still Opening
  // keeps its deadline.
  if (result != SessionCipher::Opened::Ok) return;
  if (s.stage == Session::Stage::Opening) {
    // The first packet that opens proves the client holds its half of the exchange.
    s.stage = Session::Stage::Open;
    LeaveHandshake(s);
    ++counters_.opened;
    // Connected is pushed before the packet's own data, so the core knows the peer when its first
    // message comes.
    TransportEvent up;
    up.type = TransportEvent::Type::Connected;
    up.peer = peer;
    up.address = s.address;
    out.push_back(std::move(up));
  }
  // The client's key confirmation is empty; no room message is.
  if (!e.data.empty()) out.push_back(std::move(e));
}

// The cipher's verdicts are summed here over all sessions, so the totals outlive each session's
// cipher.
void SealedServerTransport::Count(SessionCipher::Opened result) {
  SealCounters& c = counters_.packets;
  switch (result) {
    case SessionCipher::Opened::Ok: ++c.opened; break;
    case SessionCipher::Opened::Unopened: ++c.unopened; break;
    case SessionCipher::Opened::Replayed: ++c.replayed; break;
    case SessionCipher::Opened::TooOld: ++c.tooOld; break;
    case SessionCipher::Opened::Malformed: ++c.malformed; break;
  }
}

void SealedServerTransport::LeaveHandshake(Session& s) {
  if (s.host.empty()) return;  // left already
  auto it = handshaking_.find(s.host);
  // The entry goes when its count reaches zero, so the map does not grow with every host that ever
  // connected: 2 becomes 1 and stays, 1 becomes 0 and is erased.
  if (it != handshaking_.end() && --it->second <= 0) handshaking_.erase(it);
  // The empty host marks the place as given back, so a second call cannot count it down twice.
  s.host.clear();
}

// Forgets the session before closing the link, so whatever the inner transport still reports for
// this peer is dropped. No event goes up.
void SealedServerTransport::End(PeerId peer, std::optional<wire::CloseReason> reason) {
  auto it = sessions_.find(peer);
  if (it != sessions_.end()) {
    LeaveHandshake(it->second);
    sessions_.erase(it);
  }
  if (reason) {
    inner_->Close(peer, *reason);
  } else {
    inner_->Disconnect(peer);
  }
}

void SealedServerTransport::ExpireHandshakes(double now) {
  // The queue is sorted, so the first entry not yet due ends the search.
  while (!deadlines_.empty() && deadlines_.front().first <= now) {
    // Copied, not referenced, because the entry is popped on the next line.
    const auto [due, peer] = deadlines_.front();
    deadlines_.pop_front();
    auto it = sessions_.find(peer);
    // An entry may be stale: the session is gone, has opened, or belongs to a later connection
    // with the same peer id. If peer 7 left and came back with deadline 15, its old entry for 10
    // does not match and is skipped.
    if (it == sessions_.end() || it->second.stage == Session::Stage::Open || it->second.deadline != due) continue;
    ++counters_.timedOut;
    End(peer, wire::CloseReason::SessionFailed);
  }
}

void SealedServerTransport::Send(PeerId peer, wire::Channel channel, std::span<const std::uint8_t> packet) {
  auto it = sessions_.find(peer);
  // Sending to a peer that is unknown or not yet open does nothing and reports nothing.
  if (it == sessions_.end() || it->second.stage != Session::Stage::Open) return;
  it->second.cipher->Seal(channel, packet, sealed_);
  ++counters_.packets.sealed;
  inner_->Send(peer, channel, sealed_);
}

void SealedServerTransport::SendToMany(std::span<const PeerId> peers, wire::Channel channel,
                                       std::span<const std::uint8_t> packet) {
  // Each session has its own keys, so a packet must be sealed once per peer and the inner
  // transport cannot share one copy.
  for (PeerId p : peers) Send(p, channel, packet);
}

// The core's last message (a refusal) was sealed and queued before these.
void SealedServerTransport::Disconnect(PeerId peer) { End(peer, std::nullopt); }

void SealedServerTransport::Close(PeerId peer, wire::CloseReason reason) { End(peer, reason); }

// Returns the undelivered packets as the core sent them. The inner transport hands back sealed
// bytes that only this session's cipher can turn back, so they are unsealed before the session is
// erased. Those that do not unseal are left out, and a session that never opened returns nothing.
Undelivered SealedServerTransport::Abandon(PeerId peer) {
  Undelivered left = inner_->Abandon(peer);
  auto it = sessions_.find(peer);
  if (it == sessions_.end()) return {};
  Undelivered plain;
  if (it->second.stage == Session::Stage::Open) {
    for (auto& packet : left) {
      if (it->second.cipher->Unseal(wire::Channel::Reliable, packet)) plain.push_back(std::move(packet));
    }
  }
  LeaveHandshake(it->second);
  sessions_.erase(it);
  return plain;
}

}  // namespace gb::session
