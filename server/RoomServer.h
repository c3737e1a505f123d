#pragma once
// RoomServer: the master server and all its rooms in one transport-free state machine.
// A transport feeds it (peer, packet) events with the time in seconds; it answers through
// a ServerOutput. It never blocks and never reads a clock, so tests step it.
//
// Trust: every relayed message is stamped with the sender's player number. A message the
// sender may not send (see ServerCounters.h) is logged, counted and dropped, and the other
// players never notice; an unreadable one also closes the sender's connection.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/Transport.h"
#include "platform/net/wire/Codec.h"
#include "platform/net/wire/PacketHeader.h"
#include "platform/net/wire/StreamsView.h"
#include "server/Cluster.h"
#include "server/GameRoomPlugin.h"
#include "server/RateLimiter.h"
#include "server/Room.h"
#include "server/ServerConfig.h"
#include "server/ServerCounters.h"

namespace gb::server {

class AccountService;

class ServerOutput {
 public:
  virtual ~ServerOutput() = default;
  virtual void Send(PeerId peer, wire::Channel channel, std::span<const std::uint8_t> packet) = 0;
  virtual void SendToMany(std::span<const PeerId> peers, wire::Channel channel, std::span<const std::uint8_t> packet) {
    for (PeerId p : peers) Send(p, channel, packet);
  }
  // Queued packets to the peer still leave first.
  virtual void Disconnect(PeerId peer) = 0;
  // Disconnect with the reason as the transport's disconnect data.
  virtual void Close(PeerId peer, wire::CloseReason reason) {
    static_cast<void>(reason);
    Disconnect(peer);
  }
  // Bytes sent to the peer that it has not received yet (0 when the output cannot tell).
  virtual std::size_t QueuedBytes(PeerId) const { return 0; }
  // Closes the connection at once (its peer came back on another) and returns the reliable
  // packets it had not delivered, oldest first.
  virtual Undelivered Abandon(PeerId peer) {
    Disconnect(peer);
    return {};
  }
};

class RoomServer {
 public:
  // `accounts` may be null: logins are then accepted with a server-made user id.
  RoomServer(ServerConfig config, AccountService* accounts, ServerOutput& output);
  ~RoomServer();

  void RegisterPlugin(const std::string& name, std::unique_ptr<RoomPlugin> plugin);
  // Makes this server one of a cluster (see Cluster.h): room names are claimed across it,
  // a room that lives on another server is reached through a Redirect, and a connect
  // token from another server logs a player in. Null: a single server.
  void SetCluster(Cluster* cluster) { cluster_ = cluster; }

  // `address` is where the peer comes from, for the log and the per-address limits.
  void OnConnect(PeerId peer, double now, const std::string& address = "");
  void OnPacket(PeerId peer, std::span<const std::uint8_t> packet, double now);
  // `lost_link`: the peer fell silent rather than closed: its connection is abandoned (the
  // output hands back what it had not delivered) and its seat kept for the grace.
  void OnDisconnect(PeerId peer, double now, bool lost_link = false);
  // Closes every room and connection (shutdown), telling each peer so.
  void CloseAll();
  // Closes one connection and tells the peer why, twice: a last message (Refused of kind 0
  // with `reason` and `detail`) and the transport's disconnect data. Every close of the
  // server goes through here; false when there is no such peer.
  bool ClosePeer(PeerId peer, wire::CloseReason reason, std::string detail);
  // Sends the state streams of every room whose oldest waiting one has waited the flush
  // interval, up to the per-pump budget. A room flushed too late sheds (see RoomStreams),
  // and so does every room while `behind` (the transport has more waiting than it could
  // take in). The host calls it at the end of every pump with the pump's time; it also
  // closes the connections that have not logged in in time.
  void FlushDue(double now, bool behind = false);
  // Sends every waiting state stream now, nothing shed.
  void FlushBundles();
  // When the next room is due (infinity when no stream waits).
  double NextFlushAt() const;
  // How many times the flush interval streams wait now (1 while the server keeps up).
  double FlushStretch() const { return stretch_; }
  // For measuring: told of every stream sent, with the time it was taken in.
  void SetStreamWaitSink(StreamWaitSink sink) { waitSink_ = std::move(sink); }

  const ServerCounters& Counters() const { return counters_; }
  std::size_t RoomCount() const { return rooms_.size(); }
  std::size_t PeerCount() const { return peers_.size(); }
  // Connections that are in a room.
  std::size_t PlayerCount() const;
  const Room* FindRoom(const std::string& name) const;
  // Every room, as the directory lists it.
  std::vector<RoomSummary> RoomSummaries() const;
  const ServerConfig& Config() const { return config_; }

 private:
  struct Peer {
    PeerId id = 0;
    bool authenticated = false;
    std::string userId;
    std::string nickname;
    std::string gameVersion;
    Room* room = nullptr;
    int number = 0;
    RateLimiter limiter;
    std::uint64_t refusals = 0;
    std::string address;
    // The stored account behind the login (its user id); empty when there is none (a
    // server without accounts, the probe's passing login). One account plays in a room once.
    std::string account;
    // What the account service answered at login (gold, gem, exp, level).
    NetProperties accountData;
    // Tells this connection from a later one given the same id.
    std::uint64_t serial = 0;
    // Reliable bytes sent since the transport was last asked how many wait to reach it.
    std::size_t sentSinceCheck = 0;
    bool notReading = false;
    // Logged in as the operator's health check: it may make and join only a hidden room of
    // its own kind, and takes no seat in a players' room.
    bool probe = false;
    // The secret that takes this session's seat back after a lost link (never logged),
    // and the reliable packets sent on this connection, which the client counts too.
    std::string resumeSecret;
    std::uint64_t reliableSent = 0;
  };
  // Refuses the login (told, counted, closed); false when the hello may log in.
  bool RefuseHello(Peer& p, const wire::Hello& m);
  void FailLogin(Peer& p, Refusal reason, const std::string& message);

  // Encodes into buffer_; false (logged and counted) when the message cannot be sent.
  template <class M>
  bool EncodeOrLog(const M& message);
  template <class M>
  bool SendTo(PeerId peer, const M& message, wire::Channel channel = wire::Channel::Reliable);
  void SendEncoded(PeerId peer, wire::Channel channel) { SendBytes(peer, channel, buffer_); }
  void SendBytes(PeerId peer, wire::Channel channel, std::span<const std::uint8_t> packet);
  template <class M>
  void Broadcast(Room& room, const M& message, int except, wire::Channel channel = wire::Channel::Reliable);
  void Refuse(Peer& peer, Refusal reason, const char* kind);
  // A refusal the sender hears of (it cannot tell otherwise).
  void RefuseAndTell(Peer& peer, Refusal reason, wire::Kind kind, std::uint32_t view_id, std::string message);
  void RefuseKept(Peer& p, KeepVerdict verdict, wire::Kind kind, std::uint32_t view_id);
  RateLimiter& NewAccountBucket(const std::string& address, double now);
  void Drop(Peer& peer, wire::CloseReason reason, std::string detail);
  // Counts reliable bytes sent to a peer; now and then asks whether it still reads.
  void CountSent(Peer& peer, std::size_t bytes);
  // Disconnects the peers found not reading (not in the middle of a send to the room).
  void DropNotReading();
  // Closes the connections whose login is overdue.
  void CloseIdleLogins(double now);

  // What the server knows of the message it handles besides its fields, passed to every
  // handler: the packet as it came (a kept message costs the room its size), when it
  // came, and its kind's name for the log.
  struct Inbound {
    std::span<const std::uint8_t> packet;
    double now = 0.0;
    const char* kind = "unknown";
  };
  // Refuses an unreadable packet and closes its sender's connection.
  void RefuseUnreadable(Peer& p, const Inbound& in);
  void HandleMessage(Peer& p, wire::Message& message, const Inbound& in);
  void Handle(Peer& p, wire::Hello& m, const Inbound& in);
  void Handle(Peer& p, wire::Resume& m, const Inbound& in);
  void Handle(Peer& p, wire::CreateRoom& m, const Inbound& in);
  void Handle(Peer& p, wire::JoinRandom& m, const Inbound& in);
  void Handle(Peer& p, wire::JoinRoom& m, const Inbound& in);
  void Handle(Peer& p, wire::LeaveRoom& m, const Inbound& in);
  void Handle(Peer& p, wire::SetNickname& m, const Inbound& in);
  void Handle(Peer& p, wire::SetRoomProps& m, const Inbound& in);
  void Handle(Peer& p, wire::Ping& m, const Inbound& in);
  void Handle(Peer& p, wire::LoadScene& m, const Inbound& in);
  void Handle(Peer& p, wire::Instantiate& m, const Inbound& in);
  void Handle(Peer& p, wire::Destroy& m, const Inbound& in);
  void Handle(Peer& p, wire::Ownership& m, const Inbound& in);
  void Handle(Peer& p, wire::Rpc& m, const Inbound& in);
  // State streams are not decoded into a message: the relay reads their view ids only.
  void Handle(Peer& p, const wire::StreamsView& m, const Inbound& in);

  // A room operation while the last room is still on its way to the peer: refused.
  bool StillSending(Peer& p, wire::Operation operation);
  // Whether the peer may take a seat in the room; when not, counted and told as the
  // answer to `operation`.
  bool MaySeat(Peer& p, const Room& room, wire::Operation operation);
  // A room message must come from a room member, about the room's current scene.
  bool InCurrentScene(Peer& p, std::uint32_t epoch, const char* kind);
  void Join(Peer& p, Room& room, wire::Operation operation);
  // The room as a joiner with that number first hears it.
  static wire::Joined DescribeRoom(const Room& room, int number);
  // What the room's scene kept, in the order it happened.
  void SendKept(PeerId peer, const Room& room);
  void LeaveRoom(Peer& p);
  // Removes a seat from its room as a leave (its objects go, the others are told).
  void RemoveSeat(Room& room, int number);
  // The others' objects a player had taken over go back to the room or their creator.
  void ReturnTakenObjects(Room& room, int number);

  // ---- seats kept over a lost link
  // A fresh secret for the peer's session (none when no seats are kept).
  void IssueResumeSecret(Peer& p);
  // The peer's link is lost: its seat waits for it for the grace.
  void KeepSeat(Peer& p, double now, Undelivered undelivered);
  // Keeps a packet the room sent while the seat's link was down; a seat that misses more
  // than it may keep is given up at the next pump.
  void KeepMissed(RoomPlayer& seat, std::span<const std::uint8_t> packet);
  // Removes the seats whose grace has run out, as disconnects.
  void ExpireAwaySeats(double now);
  // The room and seat held for a secret (null when none, or the secret does not match).
  RoomPlayer* FindSeatBySecret(const std::string& secret, Room*& room);
  // Sends a packet to a seat: to its connection, or kept while its link is down.
  void SendToSeat(RoomPlayer& seat, wire::Channel channel);
  Room* FindMatch(const Peer& p, const wire::JoinRandom& m);
  // A login by another server's connect token (Hello with authType 2).
  void AdmitByToken(Peer& p, wire::Hello& m);
  // Sends the peer to the server that holds `room`, with a token to log in there.
  void Redirect(Peer& p, wire::Operation operation, const std::string& address, const std::string& room);
  void RemoveRoom(Room* room);

  ServerConfig config_;
  AccountService* accounts_;
  Cluster* cluster_ = nullptr;
  ServerOutput& output_;
  ServerCounters counters_;
  // Hashed: every packet looks its sender up, among thousands (references stay valid).
  std::unordered_map<PeerId, Peer> peers_;
  std::map<std::string, std::unique_ptr<Room>> rooms_;
  std::map<std::string, std::unique_ptr<RoomPlugin>> plugins_;
  std::uint64_t roomSerial_ = 0;
  std::uint64_t anonymousUsers_ = 0;
  // New accounts made per address.
  std::unordered_map<std::string, RateLimiter> newAccounts_;
  std::vector<std::uint8_t> buffer_;
  // Connections not yet logged in, in connection order, so the front is due first.
  struct PendingLogin {
    double due = 0.0;
    PeerId id = 0;
    std::uint64_t serial = 0;
  };
  std::deque<PendingLogin> pendingLogins_;
  std::uint64_t connectionSerial_ = 0;
  std::vector<PeerId> notReading_;
  // Seats held by their session's secret, found by a digest of it (the secret itself is
  // checked against the seat's in constant time).
  struct SeatRef {
    std::string room;
    int number = 0;
  };
  std::unordered_map<std::string, SeatRef> seatsBySecret_;
  static std::string SecretKey(const std::string& secret);
  void ForgetSecret(const std::string& secret);
  // When the seats kept away are due, in order. Each seat carries its own time: when the
  // front is due, one pass over the rooms finds every seat whose time ran out (a seat taken
  // back meanwhile is not found, and one given up early is due at once).
  std::deque<double> awayDue_;
  std::vector<PeerId> targets_;
  // Rooms with waiting streams, in the order their first one came, so the front is due first.
  struct DueRoom {
    double due = 0.0;
    Room* room = nullptr;
  };
  std::deque<DueRoom> flushQueue_;
  std::vector<StreamListener> listeners_;
  StreamWaitSink waitSink_;
  // While the server is behind, streams wait longer for their flush: fewer and fuller
  // datagrams, and the superseded streams dropped, in every room alike. Judged over short
  // windows of pumps: the wait doubles after a window in which a quarter of the pumps or
  // more were behind, and halves after one in which none was.
  double stretch_ = 1.0;
  double windowStart_ = -1.0;
  std::uint32_t windowPumps_ = 0;
  std::uint32_t windowBehind_ = 0;
  void UpdateStretch(double now, bool behind);
  // Takes the sender's streams about `kept` (of m's entries, in order) into the room's next
  // flush, written once, straight into the room's buffer.
  void RelayStreams(Room& room, int sender, const wire::StreamsView& m, std::span<const wire::StreamsView::Entry> kept,
                    double now);
  void FlushRoom(Room& room, bool shed);
  // Scratch of the stream relay, reused from packet to packet: the packet read, the entries
  // kept of it, the bytes the relayed copy starts with and the pieces it is written from.
  wire::StreamsView streamsIn_;
  std::vector<wire::StreamsView::Entry> keptEntries_;
  std::vector<std::uint8_t> streamFront_;
  std::vector<std::span<const std::uint8_t>> streamPieces_;
};

}  // namespace gb::server
