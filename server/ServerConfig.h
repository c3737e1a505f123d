#pragma once
// The room server's limits and settings; `gasbound server` fills them from its flags and
// config file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/ConstData.h"
#include "platform/net/HostAdmission.h"

namespace gb::server {

// The most a room keeps for later joiners, and the share one player may fill.
struct KeptLimits {
  std::size_t messages = 4096;
  std::size_t bytes = 1024 * 1024;
  std::size_t messagesPerPlayer = 1024;
  std::size_t bytesPerPlayer = 256 * 1024;
  // Part of the room's allowance that only the master's messages about the room's own
  // objects may fill (the start of the match, its monsters): however many players fill
  // their shares, the match goes on. A room keeps at most a quarter of its allowance so.
  std::size_t messagesReserved = 128;
  std::size_t bytesReserved = 32 * 1024;
};

// How often one player may take a seat in one room. Player numbers are never reused in
// a room and run out (wire::kMaxPlayerNumber): these keep one peer, or one machine, from
// closing a room by joining and leaving it. A player rejoins a room a handful of times.
struct JoinLimits {
  int perPlayer = 16;  // one account (or, without one, one connection)
  int perHost = 256;   // all connections from one address
};

struct ServerConfig {
  // The game version the account service accepts.
  std::string gameVersion = ConstData::Version;
  std::size_t maxMessageBytes = 8 * 1024;
  int maxPlayersPerRoom = ConstData::MaxPlayer;  // a room asking for 0 or more gets this
  std::size_t maxRooms = 1000;
  std::size_t maxPeers = 4000;
  // Per-peer message budget: a steady rate and the burst above it.
  double messagesPerSecond = 500.0;
  double messageBurst = 1000.0;
  // What one room keeps for later joiners, and one player's share of it.
  KeptLimits kept;
  JoinLimits joins;
  // A room operation (create, join) is refused while more than this many bytes wait to
  // reach the peer: each join sends the room's whole cache (up to KeptLimits::bytes), and
  // a peer that joins and leaves without reading would have the server queue it again and
  // again.
  std::size_t joinBacklogBytes = 256 * 1024;
  // A peer with more than this many bytes sent but not yet received is not reading and is
  // disconnected: what a room relays to it reliably would otherwise pile up in the server
  // without bound. A player that reads never comes near: at most one room's cache
  // (KeptLimits::bytes, 1 MiB) plus the join backlog above arrive at once, and what a room
  // relays in play is far less than a live link carries; four times the cache leaves room
  // for a slow link catching up on a join while play goes on.
  std::size_t maxQueuedBytes = 4 * 1024 * 1024;
  // The waiting bytes are asked of the transport (a walk over the peer's queue) only once
  // this many more reliable bytes have been sent to the peer since it was last asked.
  std::size_t queueCheckBytes = 256 * 1024;
  // A connection that has not logged in within this many seconds is closed: it holds a
  // slot (see maxPeers) and the transport's keep-alive would hold it open for ever. The
  // game's client sends its login first thing, so it is well within even on a slow link.
  double loginTimeout = 10.0;
  // New accounts one address may make: a burst, then this many an hour.
  double newAccountsBurst = 20.0;
  double newAccountsPerHour = 20.0;
  // State streams wait this long (seconds) in their room for more to share a datagram with
  // (0: sent at the end of the pump that took them in).
  double flushInterval = 0.0;
  // A room whose flush is later than this (seconds) sheds its superseded and oldest
  // streams: the server has fallen behind.
  double shedAfter = 0.010;
  // Datagrams of streams one pump sends at most before it reads the socket again; rooms
  // still due wait for the next pump, and shed if it comes too late.
  std::size_t flushDatagramsPerPump = 1024;
  // With a flush tick, a server loop pumps at most this often (seconds): streams wait for
  // the tick anyway, and each pump costs ENet two walks over all its peer slots.
  double pumpInterval = 0.002;
  // Connection attempts one host may make (a burst, then a rate a second), connections it
  // may hold at once and have in the transport's handshake: beyond them its attempts are
  // dropped before they cost the server anything. A player's machine opens one connection,
  // a few with bots; `gasbound match --server` opens one per player of a room.
  AdmissionLimits admission;
  // Connections of one host in the key exchange at once, and the seconds an exchange may
  // take before the connection is closed.
  int handshakesPerHost = 32;
  double handshakeTimeout = 5.0;
  // A player whose link drops keeps its seat, its character and its objects this many
  // seconds (0: none kept, a lost link is a leave); the others see it away. Resumed with
  // the secret of its session, it gets what the room sent it meanwhile, in order.
  double resumeGrace = 20.0;
  // What one away seat keeps of what the room sends it, at most; past it the seat goes as
  // a disconnect. A whole match's room sends a player far less in a grace (see the note).
  std::size_t missedBytes = 2 * 1024 * 1024;
};

}  // namespace gb::server
