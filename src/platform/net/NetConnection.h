#pragma once
// NetConnection: NetClient's link to the server. It owns the transport and the login
// (hello, the account service's answer, a cluster's redirect to another server), turns a
// close into a DisconnectReport, and takes a seat back after a lost link (see NetClient.h
// for the road). It encodes what the other parts send, holds reliable messages while the
// link is down, and decodes what arrives into the queue NetClient dispatches from.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/Log.h"
#include "platform/net/DisconnectReport.h"
#include "platform/net/NetTypes.h"
#include "platform/net/Transport.h"
#include "platform/net/wire/Codec.h"

namespace gb {

class Client;
class LoopbackNetwork;
class NetClient;

class NetConnection {
 public:
  struct Stats {
    std::uint64_t packetsSent = 0;
    std::uint64_t bytesSent = 0;
    std::uint64_t packetsReceived = 0;
    std::uint64_t bytesReceived = 0;
    // Messages, not packets: one received packet may bundle several.
    std::uint64_t messagesSent = 0;
    std::uint64_t messagesReceived = 0;
    std::uint64_t droppedStale = 0;  // messages of an old scene or out-of-order streams
  };

  NetConnection(NetClient& net, Client& client);
  ~NetConnection();
  NetConnection(const NetConnection&) = delete;
  NetConnection& operator=(const NetConnection&) = delete;

  // --- settings
  void SetTransportFactory(TransportFactory factory) { transportFactory_ = std::move(factory); }
  void UseServer(const std::string& host, std::uint16_t port);
  void UseLoopback(LoopbackNetwork& network);
  void SetTrustNewKey(bool on) { trustNewKey_ = on; }
  void SetAuthValues(AuthValues values) { authValues_ = std::move(values); }
  const AuthValues& GetAuthValues() const { return authValues_; }
  void SetNickName(std::string nickname);
  const std::string& NickName() const { return nickname_; }

  // --- the connection
  bool Connect(const std::string& game_version);
  // Asks for a close; it happens at the start of the next frame.
  void Disconnect();
  NetState State() const { return state_; }
  // The rooms part moves the state through matchmaking.
  void SetState(NetState state) { state_ = state; }
  bool IsConnected() const;
  bool HasTransport() const { return transport_ != nullptr; }
  const std::string& GameVersion() const { return gameVersion_; }
  const DisconnectReport& LastDisconnect() const { return lastDisconnect_; }
  const std::string& Address() const { return address_; }
  const std::string& UserId() const { return userId_; }

  // --- a lost link
  bool Reconnecting() const { return link_ != Link::Up; }
  void SetResumeGrace(double seconds) { resumeGrace_ = seconds; }
  double ResumeGrace() const { return resumeGrace_; }
  bool DropLink(double seconds);
  // A client that keeps a resume record (see ResumeRecord; off unless asked for, as only a
  // client with a profile of its own may) takes its seat back after its own process
  // started again: Connect finds the
  // record for the address and asks for the seat instead of logging in; a server that kept
  // none refuses and the client logs in as usual.
  void SetKeepsResumeRecord(bool on) { keepsResumeRecord_ = on; }
  bool KeepsResumeRecord() const { return keepsResumeRecord_; }
  // In the room scene this client took back after a restart (till the room loads another
  // scene, or the client leaves): it holds nothing of the scene from before, and its
  // objects there were made by the process before it.
  bool ResumedAfterRestart() const { return restarted_; }
  // After a restart, once the server has sent all the scene kept and all the seat missed
  // (its word that the seat is back comes last): every object the process before made
  // that is still in the room is here by then.
  bool RestartReplayed() const { return restarted_ && replayed_; }
  // The rooms part: that word arrived; the room moved on to a scene of its own.
  void MarkRestartReplayed() { replayed_ = restarted_; }
  void EndRestart() { restarted_ = replayed_ = false; }
  // The rooms part: a seat was taken (kept in the record) or the room is left (forgotten).
  void RememberSeat();
  void ForgetSeat();

  // --- the frame
  // Start of the frame: a requested close, or the next try to take the seat back. False
  // when the connection closed here and nothing more is received this frame.
  bool BeginFrame();
  // Takes in what the transport has; decoded messages wait in Incoming().
  void Receive();
  std::deque<wire::Decoded>& Incoming() { return incoming_; }
  std::size_t PendingIncoming() const { return incoming_.size(); }
  void Flush();

  // --- sending: in the order of the calls (false: not sent)
  template <class M>
  bool Send(const M& message, wire::Channel channel = wire::Channel::Reliable);

  // --- figures
  const Stats& GetStats() const { return stats_; }
  Stats& MutableStats() { return stats_; }
  void CountStale() { ++stats_.droppedStale; }
  std::optional<double> LastRoundTrip() const { return lastRoundTrip_; }
  void Ping();

  // --- what arrives for the connection
  void Handle(const wire::AuthOk& m);
  void Handle(const wire::AuthFailed& m);
  void Handle(const wire::Refused& m);
  void Handle(const wire::Redirect& m);
  void Handle(const wire::Resumed& m);
  void Handle(const wire::Pong& m);

  // A join through a cluster's redirect: the operation the front door was asked for,
  // which the room server's answer answers; forgotten once taken or the room is joined.
  std::optional<std::uint8_t> RedirectedOperation() const;
  void ForgetRedirect() { redirect_.reset(); }

 private:
  enum class Link { Up, Waiting, Connecting };

  std::unique_ptr<ClientTransport> MakeServerTransport(const std::string& host, std::uint16_t port);
  bool Accept(std::span<const std::uint8_t> packet);
  void HandleTransportConnected();
  // The transport closed: take the seat back, try again, or report the close.
  void HandleTransportClosing(const TransportEvent& e);
  void HandleTransportDisconnected(const TransportEvent& e);
  void CloseTransport(DisconnectCause cause, std::string detail = {});
  void ForgetCloseWords();
  // A lost link in a room: whether to try to take the seat back, and the tries.
  bool MayResume(std::uint32_t close_reason) const;
  void BeginReconnect();
  void TickReconnect();
  void GiveUp(std::string reason);
  void SendHeld();
  // The seat asked for after a restart was not kept: the record goes, the client logs in.
  void LogInAfterRefusedResume();
  // Connect found a seat kept for the profile: the connection asks for it, at its server.
  void AskForRecordedSeat();
  // Sends the encoded message now, or holds it while the link is down (reliable only).
  bool SendEncoded(wire::Kind kind, wire::Channel channel);

  NetClient& net_;
  Client& client_;
  TransportFactory transportFactory_;
  std::unique_ptr<ClientTransport> transport_;
  AuthValues authValues_;
  std::string nickname_;
  std::string gameVersion_;
  std::string userId_;
  NetState state_ = NetState::Disconnected;
  bool disconnectRequested_ = false;
  bool authFailed_ = false;
  std::string authFailure_;
  // The server's last word before a close (Refused of kind 0), if it said one.
  std::optional<wire::CloseReason> closeReason_;
  std::string closeDetail_;
  // The server connected to now, and the one Connect went to (the configured server; a
  // cluster's front door when it sent the client on).
  std::string address_;
  std::string frontDoor_;
  // Makes a connection to the server that holds this client's seat: the configured one,
  // or the one a redirect or the resume record named. A lost link is taken back there.
  TransportFactory seatTransport_;
  double connectStartedAt_ = 0.0;
  DisconnectReport lastDisconnect_;
  // A server of a cluster sent this client to another for a room: while set, the new
  // connection logs in with the token and joins the room, raising no second login or
  // connectedToMaster; a failed join there is a failure of the operation it answered.
  std::optional<wire::Redirect> redirect_;
  bool trustNewKey_ = false;
  bool keepsResumeRecord_ = false;
  // Asking for the seat of the record instead of logging in, and the seat taken so.
  bool fromNothing_ = false;
  bool restarted_ = false;
  bool replayed_ = false;

  Link link_ = Link::Up;
  double resumeGrace_ = 20.0;
  double linkLostAt_ = 0.0;
  double nextAttemptAt_ = 0.0;
  double holdUntil_ = 0.0;
  std::string resumeSecret_;
  // Reliable packets taken in on this connection, and on the one that was lost.
  std::uint64_t reliableReceived_ = 0;
  std::uint64_t receivedOnLost_ = 0;
  std::vector<std::vector<std::uint8_t>> held_;
  std::size_t heldBytes_ = 0;
  bool heldOverflow_ = false;

  std::vector<TransportEvent> events_;
  std::deque<wire::Decoded> incoming_;
  std::vector<std::span<const std::uint8_t>> bundleParts_;
  std::vector<std::uint8_t> sendBuffer_;
  Stats stats_;
  std::uint32_t pingToken_ = 0;
  double pingSentAt_ = 0.0;
  std::optional<double> lastRoundTrip_;
};

template <class M>
bool NetConnection::Send(const M& message, wire::Channel channel) {
  if (!transport_ && link_ == Link::Up) return false;
  if (!wire::Encode(message, sendBuffer_)) {
    log::Error("Message {} breaks a field limit or holds a float that is not finite; not sent",
               wire::KindName(static_cast<std::uint8_t>(M::kKind)));
    return false;
  }
  return SendEncoded(M::kKind, channel);
}

}  // namespace gb
