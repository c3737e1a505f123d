#pragma once
// What the server refused or dropped, by reason. A refusal costs only its sender: the
// message is logged, counted and dropped; a malformed one also closes the sender's
// connection.
#include <array>
#include <cstdint>

namespace gb::server {

enum class Refusal {
  NotAuthenticated,   // anything but a login before logging in
  NotInRoom,          // a room message outside a room
  NotMaster,          // room-object creation, room property change, scene load or taking
                      // a scene object, by a non-master
  NotController,      // stream, destroy or ownership change of an object the sender does not control
  UnknownView,        // a message for a view the room does not have
  BadViewId,          // a creation whose view id is taken or not the sender's
  TooLarge,           // over the message size limit
  UnknownKind,        // a message kind the server does not know (or a server-only kind)
  RateLimited,        // past the sender's message budget
  Malformed,          // unreadable: the sender is disconnected
  MasterOnlyCall,     // a call to the room on a room-owned scene object by a non-master
  KeptTooMuch,        // a kept call or creation over the room's allowance or the sender's share
  RoomPropsTooLarge,  // room properties that would outgrow what the room can send a joiner
  ServerFull,         // a connection beyond the server's limit (told, then closed)
  TooManyAccounts,    // a new account from an address that made its allowance of them
  StillSending,       // a room operation while the peer has not yet received the last room
  TooManyJoins,       // a join of a room the player (or its address) joined too often
  NotReading,         // a peer that does not take in what it is sent (disconnected)
  NoLogin,            // a connection that did not log in in time (closed)
  UnsafeName,         // a nickname with controls, bytes that are not UTF-8 or reordering marks
  VersionMismatch,    // a login whose version parameter is not the hello's game version
  ProbeOnly,          // a health check's login doing what only players do, or one too many
  kCount
};

const char* RefusalName(Refusal refusal);

struct ServerCounters {
  std::array<std::uint64_t, static_cast<std::size_t>(Refusal::kCount)> refusals{};
  std::uint64_t messagesIn = 0;
  std::uint64_t messagesOut = 0;
  std::uint64_t bytesIn = 0;
  std::uint64_t bytesOut = 0;
  std::uint64_t staleDropped = 0;  // messages about a scene the room has left
  std::uint64_t roomsCreated = 0;
  std::uint64_t logins = 0;
  std::uint64_t loginFailures = 0;
  // In a cluster: players sent to a room on another server, players admitted here by
  // another's connect token, and tokens refused (forged, expired, for another server, used).
  std::uint64_t redirects = 0;
  std::uint64_t tokenLogins = 0;
  std::uint64_t tokensRefused = 0;
  // Seats kept over a lost link, taken back in the grace, and given up (the grace ran
  // out, or the seat missed more than it may keep); resumes refused.
  std::uint64_t seatsKept = 0;
  std::uint64_t resumes = 0;
  std::uint64_t seatsGivenUp = 0;
  std::uint64_t resumesRefused = 0;
  // Messages the server could not send (over the packet limit, refused by the transport):
  // each one is also logged.
  std::uint64_t notSent = 0;
  // State streams, in copies to one listener: the datagrams that carried them, and those
  // shed by a server that had fallen behind (superseded ones, and the oldest beyond one
  // datagram per listener).
  std::uint64_t streamDatagrams = 0;
  std::uint64_t streamsSuperseded = 0;
  std::uint64_t streamsShed = 0;
  std::uint64_t StreamsDropped() const { return streamsSuperseded + streamsShed; }

  std::uint64_t Refused(Refusal r) const { return refusals[static_cast<std::size_t>(r)]; }
  std::uint64_t TotalRefused() const {
    std::uint64_t n = 0;
    for (auto v : refusals) n += v;
    return n;
  }
};

}  // namespace gb::server
