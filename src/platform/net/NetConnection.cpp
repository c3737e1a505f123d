#include "platform/net/NetConnection.h"

#include "common/Printable.h"
#include "platform/engine/Client.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/NetClient.h"
#include "platform/net/ReconnectRule.h"
#include "platform/net/ResumeRecord.h"
#include "platform/net/session/SealedClientTransport.h"
#include "platform/prefs/Preferences.h"

namespace gb {
namespace {

DisconnectCause CauseOf(wire::CloseReason reason) {
  switch (reason) {
    case wire::CloseReason::None: return DisconnectCause::TimedOut;
    case wire::CloseReason::ServerFull: return DisconnectCause::ServerFull;
    case wire::CloseReason::WrongVersion: return DisconnectCause::WrongVersion;
    case wire::CloseReason::LoginRefused: return DisconnectCause::AuthFailed;
    case wire::CloseReason::NoLogin: return DisconnectCause::NoLogin;
    case wire::CloseReason::NotReading: return DisconnectCause::NotReading;
    case wire::CloseReason::ShutDown: return DisconnectCause::ShutDown;
    case wire::CloseReason::Unreadable: return DisconnectCause::ProtocolError;
    case wire::CloseReason::SessionFailed: return DisconnectCause::SessionFailed;
  }
  return DisconnectCause::ServerClosed;
}

// What a client held while its link was down: a few seconds of one player's calls.
constexpr std::size_t kMostHeldBytes = 256 * 1024;

// "host:port" as a server sends it in a redirect and the resume record keeps it.
bool SplitAddress(const std::string& address, std::string& host, std::uint16_t& port) {
  const std::size_t colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  const std::string digits = address.substr(colon + 1);
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const long number = std::stol(digits);
  if (number <= 0 || number > 65535) return false;
  host = address.substr(0, colon);
  port = static_cast<std::uint16_t>(number);
  return true;
}

}  // namespace

NetConnection::NetConnection(NetClient& net, Client& client) : net_(net), client_(client) {}

NetConnection::~NetConnection() {
  if (!transport_) return;
  // Closing on purpose gives the seat up; a process that is killed keeps its record.
  if (state_ == NetState::Joined && keepsResumeRecord_) ResumeRecord::Forget(Preferences::Of(client_));
  transport_->Disconnect();
}

// Sealed on the wire; the server's key is checked against the one this client's profile
// keeps for the address (first use keeps it).
void NetConnection::UseServer(const std::string& host, std::uint16_t port) {
  transportFactory_ = [this, host, port] { return MakeServerTransport(host, port); };
}

// The one place a connection to a server at an address is made: the configured server and
// a cluster's redirect to another both come here.
std::unique_ptr<ClientTransport> NetConnection::MakeServerTransport(const std::string& host, std::uint16_t port) {
  // One attempt waits as long as the retry rule allows it; an established connection longer.
  const auto connect_ms = static_cast<std::uint32_t>(ReconnectRule::ForClients().attemptTimeout * 1000.0);
  const std::string address = fmt::format("{}:{}", host, port);
  return std::make_unique<session::SealedClientTransport>(
      std::make_unique<EnetClientTransport>(host, port, 5000, connect_ms), address,
      session::ServerTrust(Preferences::Of(client_), trustNewKey_));
}

void NetConnection::UseLoopback(LoopbackNetwork& network) {
  transportFactory_ = [&network] { return network.CreateClient(); };
}

void NetConnection::SetNickName(std::string nickname) {
  if (nickname.size() > wire::kMaxNickname) {
    // Cut at a character boundary: a room lists every player's nickname in one message.
    std::size_t cut = wire::kMaxNickname;
    while (cut > 0 && (static_cast<unsigned char>(nickname[cut]) & 0xc0) == 0x80) --cut;
    log::Warning("Nickname cut to {} bytes", cut);
    nickname.resize(cut);
  }
  if (nickname == nickname_) return;
  nickname_ = std::move(nickname);
  if (IsConnected()) Send(wire::SetNickname{nickname_});
}

bool NetConnection::IsConnected() const {
  return state_ == NetState::ConnectedToMaster || state_ == NetState::Joining || state_ == NetState::Joined ||
         state_ == NetState::Leaving;
}

bool NetConnection::Connect(const std::string& game_version) {
  if (state_ != NetState::Disconnected) {
    log::Warning("Connect ignored: the client is not disconnected");
    return false;
  }
  if (!transportFactory_) {
    log::Error("Connect failed: no server configured");
    return false;
  }
  gameVersion_ = game_version;
  seatTransport_ = transportFactory_;
  transport_ = transportFactory_();
  if (transport_) address_ = transport_->Describe();
  frontDoor_ = address_;
  fromNothing_ = false;
  if (transport_ && keepsResumeRecord_) AskForRecordedSeat();
  if (!transport_ || !transport_->Connect()) {
    transport_.reset();
    log::Error("Connect failed: the transport could not start");
    return false;
  }
  state_ = NetState::Connecting;
  connectStartedAt_ = client_.time().GameTime();
  authFailed_ = false;
  authFailure_.clear();
  ForgetCloseWords();
  return true;
}

// A seat kept for this client's profile is asked for where it is: on the server connected
// to, or on the one of its cluster that the front door sent the client to.
void NetConnection::AskForRecordedSeat() {
  const std::optional<ResumeRecord> record = ResumeRecord::Load(Preferences::Of(client_), frontDoor_);
  if (!record || record->gameVersion != gameVersion_) return;
  if (record->SeatAddress() != frontDoor_) {
    std::string host;
    std::uint16_t port = 0;
    if (!SplitAddress(record->SeatAddress(), host, port)) {
      log::Warning("The profile's resume record names no server address; ignored");
      return;
    }
    seatTransport_ = [this, host, port] { return MakeServerTransport(host, port); };
    transport_ = seatTransport_();
    address_ = transport_->Describe();
  }
  fromNothing_ = true;
  resumeSecret_ = record->secret;
}

void NetConnection::Disconnect() {
  if (state_ == NetState::Disconnected) return;
  disconnectRequested_ = true;
}

void NetConnection::ForgetCloseWords() {
  closeReason_.reset();
  closeDetail_.clear();
}

void NetConnection::CloseTransport(DisconnectCause cause, std::string detail) {
  const bool wasInRoom = state_ == NetState::Joined || state_ == NetState::Leaving;
  lastDisconnect_ = DisconnectReport{};
  lastDisconnect_.cause = cause;
  lastDisconnect_.address = address_;
  lastDisconnect_.detail = std::move(detail);
  lastDisconnect_.clientVersion = gameVersion_;
  for (const auto& [key, value] : authValues_.parameters) {
    if (key == "version") lastDisconnect_.clientVersion = value;
  }
  lastDisconnect_.seconds = client_.time().GameTime() - connectStartedAt_;
  link_ = Link::Up;
  resumeSecret_.clear();
  held_.clear();
  heldBytes_ = 0;
  heldOverflow_ = false;
  if (transport_) {
    transport_->Flush();
    transport_->Disconnect();
    transport_.reset();
  }
  incoming_.clear();
  redirect_.reset();
  if (wasInRoom) net_.Rooms().LeaveLocally();
  state_ = NetState::Disconnected;
  disconnectRequested_ = false;
  net_.disconnected.Raise(cause);
}

void NetConnection::HandleTransportConnected() {
  reliableReceived_ = 0;
  if (link_ != Link::Up) {
    // Not a new login: the session's secret takes its seat back.
    Send(wire::Resume{gameVersion_, resumeSecret_, receivedOnLost_});
    transport_->Flush();
    return;
  }
  state_ = NetState::Authenticating;
  net_.connected.Raise();
  if (fromNothing_) {
    log::Info("Asking {} for the seat this client had before it started again", address_);
    Send(wire::Resume{gameVersion_, resumeSecret_, wire::kResumeFromNothing});
    transport_->Flush();
    return;
  }
  wire::Hello hello;
  hello.gameVersion = gameVersion_;
  hello.nickname = nickname_;
  if (redirect_) {
    hello.authType = 2;
    hello.authParams = {{"token", redirect_->token}};
  } else {
    hello.authType = authValues_.type == AuthValues::Type::Custom ? 1 : 0;
    hello.authParams = authValues_.parameters;
  }
  Send(hello);
  transport_->Flush();
}

bool NetConnection::BeginFrame() {
  if (disconnectRequested_) {
    CloseTransport(DisconnectCause::ClientRequest);
    return false;
  }
  if (link_ != Link::Up) TickReconnect();
  return true;
}

void NetConnection::Flush() {
  if (transport_) transport_->Flush();
}

void NetConnection::Receive() {
  if (!transport_) return;
  events_.clear();
  transport_->Poll(events_);
  for (auto& e : events_) {
    switch (e.type) {
      case TransportEvent::Type::Connected: HandleTransportConnected(); break;
      case TransportEvent::Type::Disconnected: HandleTransportClosing(e); return;
      case TransportEvent::Type::Data: {
        if (e.channel == wire::Channel::Reliable) ++reliableReceived_;
        ++stats_.packetsReceived;
        stats_.bytesReceived += e.data.size();
        if (!Accept(e.data)) {
          CloseTransport(DisconnectCause::ProtocolError, "this client could not read a message");
          return;
        }
        break;
      }
    }
  }
}

void NetConnection::HandleTransportClosing(const TransportEvent& e) {
  // What arrived before the close is still handled (an auth failure's message).
  net_.Dispatch();
  if (!transport_) return;  // a callback disconnected
  // Refused, or the seat's server (another of the cluster than the one this client is
  // pointed at) does not answer: the record goes and the client logs in where it is pointed.
  if (fromNothing_ && (state_ != NetState::Connecting || address_ != frontDoor_)) {
    LogInAfterRefusedResume();
    return;
  }
  fromNothing_ = false;
  if (link_ != Link::Up) {
    // A try to take the seat back: refused (the server said why), or no answer yet.
    transport_.reset();
    if (authFailed_ || closeReason_) {
      std::string why = !authFailure_.empty() ? authFailure_ : closeDetail_;
      authFailed_ = false;
      authFailure_.clear();
      ForgetCloseWords();
      GiveUp(std::move(why));
    } else {
      nextAttemptAt_ = client_.time().GameTime() + 1.0;
      link_ = Link::Waiting;
    }
    return;
  }
  // A link the transport ended itself (a changed key, another version) is not taken back.
  if (e.ending == TransportEvent::Ending::None && MayResume(e.closeReason)) {
    transport_.reset();
    BeginReconnect();
    return;
  }
  HandleTransportDisconnected(e);
}

bool NetConnection::Accept(std::span<const std::uint8_t> packet) {
  if (wire::IsBundle(packet)) {
    if (!wire::SplitBundle(packet, bundleParts_)) {
      log::Error("Unreadable bundle from the server; disconnecting");
      return false;
    }
    // Copies: the parts point into `packet`, and Accept reuses bundleParts_ only here.
    const auto parts = bundleParts_;
    for (auto part : parts) {
      if (!Accept(part)) return false;
    }
    return true;
  }
  wire::Decoded d = wire::Decode(packet);
  if (d.status != wire::DecodeStatus::Ok) {
    log::Error("Unreadable message from the server ({}); disconnecting", wire::KindName(d.kind));
    return false;
  }
  ++stats_.messagesReceived;
  incoming_.push_back(std::move(d));
  return true;
}

// The cause, most telling first: what the server said in its last message, then its
// disconnect data (all that reaches a client that stopped reading), then what this end saw.
void NetConnection::HandleTransportDisconnected(const TransportEvent& e) {
  const std::uint32_t close_reason = e.closeReason;
  if (!transport_) return;
  DisconnectCause cause = DisconnectCause::TimedOut;
  std::string detail;
  if (state_ == NetState::Connecting) {
    cause = DisconnectCause::ConnectFailed;
  } else if (closeReason_) {
    // A reason this client does not know (a newer server's) still has its words.
    cause = *closeReason_ == wire::CloseReason::None ? DisconnectCause::ServerClosed : CauseOf(*closeReason_);
    detail = closeDetail_;
  } else if (close_reason != 0) {
    cause = CauseOf(wire::CloseReasonFrom(close_reason));
    if (wire::CloseReasonFrom(close_reason) == wire::CloseReason::None) {
      cause = DisconnectCause::ServerClosed;
      detail = fmt::format("reason {}", close_reason);
    }
  } else if (authFailed_) {
    cause = DisconnectCause::AuthFailed;
  }
  // A login refusal's own words are the account service's answer.
  if (cause == DisconnectCause::AuthFailed && !authFailure_.empty()) detail = authFailure_;
  // The sealed link's own refusals say the most: this end refused the server.
  switch (e.ending) {
    case TransportEvent::Ending::None: break;
    case TransportEvent::Ending::WrongVersion: cause = DisconnectCause::WrongVersion; break;
    case TransportEvent::Ending::ServerKeyChanged: cause = DisconnectCause::ServerKeyChanged; break;
    case TransportEvent::Ending::HandshakeFailed: cause = DisconnectCause::SessionFailed; break;
  }
  if (e.ending != TransportEvent::Ending::None) detail = e.reason;
  authFailed_ = false;
  authFailure_.clear();
  ForgetCloseWords();
  transport_.reset();
  CloseTransport(cause, std::move(detail));
}

bool NetConnection::SendEncoded(wire::Kind kind, wire::Channel channel) {
  if (link_ != Link::Up && kind != wire::Kind::Resume) {
    // State streams are superseded by the next; the rest leaves, in order, once the seat is back.
    if (channel != wire::Channel::Reliable) return false;
    if (heldBytes_ + sendBuffer_.size() > kMostHeldBytes) {
      if (!heldOverflow_)
        log::Warning("More than {} KiB held while the link is down; the rest is not sent", kMostHeldBytes / 1024);
      heldOverflow_ = true;
      return false;
    }
    heldBytes_ += sendBuffer_.size();
    held_.push_back(sendBuffer_);
    return true;
  }
  if (!transport_) return false;
  ++stats_.packetsSent;
  ++stats_.messagesSent;
  stats_.bytesSent += sendBuffer_.size();
  transport_->Send(channel, sendBuffer_);
  return true;
}

// ---------------------------------------------------------------- login

void NetConnection::Handle(const wire::AuthOk& m) {
  userId_ = m.userId;
  resumeSecret_ = m.resumeSecret;
  if (redirect_) {
    // Logged in by the token: straight on to the room, as the operation asked.
    state_ = NetState::Joining;
    Send(wire::JoinRoom{redirect_->room});
    return;
  }
  state_ = NetState::ConnectedToMaster;
  net_.customAuthenticationResponse.Raise(AuthResponse{m.userId, m.data});
  if (state_ == NetState::ConnectedToMaster) net_.connectedToMaster.Raise();
}

void NetConnection::Handle(const wire::AuthFailed& m) {
  authFailed_ = true;
  authFailure_ = m.message;
  // The seat was not kept: the give-up says why, or the client logs in after a restart.
  if (link_ != Link::Up || fromNothing_) return;
  net_.customAuthenticationFailed.Raise(m.message);
}

void NetConnection::Handle(const wire::Refused& m) {
  if (m.refusedKind == 0) {
    // The close follows; its report says the rest.
    log::Debug("The server closes the connection (reason {}): {}", m.reason, Printable(m.message, 200));
    closeReason_ = wire::CloseReasonFrom(m.reason);
    closeDetail_ = m.message;
    return;
  }
  log::Warning("The server refused {}{}: {}", wire::KindName(m.refusedKind),
               m.viewId != 0 ? fmt::format(" (view {})", m.viewId) : std::string(), Printable(m.message, 200));
  net_.refused.Raise(m.refusedKind, m.message);
}

void NetConnection::Handle(const wire::Redirect& m) {
  std::string host;
  std::uint16_t port = 0;
  if (state_ != NetState::Joining || !SplitAddress(m.address, host, port)) {
    log::Warning("Ignored a redirect to {} for room {}", Printable(m.address, 200), Printable(m.room, 200));
    net_.Rooms().Handle(wire::OperationFailed{m.operation, 32758, "The room's server could not be reached"});
    return;
  }
  log::Info("Room {} is on {}: connecting there", Printable(m.room, 200), Printable(m.address, 200));
  // The front door's connection closes quietly: the player is not leaving.
  transport_->Flush();
  transport_->Disconnect();
  incoming_.clear();
  redirect_ = m;
  net_.Rooms().ForgetCreation();
  ForgetCloseWords();
  // The seat will be there: a lost link and a restart take it back from that server.
  seatTransport_ = [this, host, port] { return MakeServerTransport(host, port); };
  transport_ = seatTransport_();
  address_ = transport_->Describe();
  connectStartedAt_ = client_.time().GameTime();
  if (!transport_->Connect()) {
    CloseTransport(DisconnectCause::ConnectFailed, "the room's server " + address_ + " could not be reached");
    return;
  }
  state_ = NetState::Connecting;
}

std::optional<std::uint8_t> NetConnection::RedirectedOperation() const {
  if (!redirect_) return std::nullopt;
  return redirect_->operation;
}

void NetConnection::Ping() {
  if (!transport_) return;
  pingSentAt_ = client_.time().GameTime();
  Send(wire::Ping{++pingToken_});
}

void NetConnection::Handle(const wire::Pong& m) {
  if (m.token == pingToken_) lastRoundTrip_ = client_.time().GameTime() - pingSentAt_;
}

// ---------------------------------------------------------------- a lost link

// Only a link lost without a word: a server that closes on purpose says why (a reason in
// its last message or in the disconnect data), and keeps no seat for it.
bool NetConnection::MayResume(std::uint32_t close_reason) const {
  return state_ == NetState::Joined && !resumeSecret_.empty() && !authFailed_ && !closeReason_ && close_reason == 0 &&
         !disconnectRequested_ && resumeGrace_ > 0.0;
}

bool NetConnection::DropLink(double seconds) {
  if (state_ != NetState::Joined || !transport_ || link_ != Link::Up || !MayResume(0)) return false;
  log::Warning("Link cut for {:.1f} s (test)", seconds);
  transport_->Cut();
  transport_.reset();
  BeginReconnect();
  holdUntil_ = client_.time().GameTime() + seconds;
  nextAttemptAt_ = holdUntil_;
  return true;
}

void NetConnection::BeginReconnect() {
  const double now = client_.time().GameTime();
  receivedOnLost_ = reliableReceived_;
  link_ = Link::Waiting;
  linkLostAt_ = now;
  nextAttemptAt_ = now;
  log::Warning("Link to the room lost; taking the seat back (for {:.0f} s)", resumeGrace_);
  net_.Rooms().HandOnMasterWhileAway();
  net_.reconnecting.Raise();
}

void NetConnection::TickReconnect() {
  const double now = client_.time().GameTime();
  if (now - linkLostAt_ > resumeGrace_) {
    GiveUp(fmt::format("timed out: no way back within {:.0f} s", resumeGrace_));
    return;
  }
  if (link_ != Link::Waiting || now < nextAttemptAt_) return;
  nextAttemptAt_ = now + 1.0;
  transport_ = seatTransport_ ? seatTransport_() : nullptr;
  if (!transport_ || !transport_->Connect()) {
    transport_.reset();
    return;
  }
  link_ = Link::Connecting;
}

// The report of the close words the cause, with the server's address, in one line.
void NetConnection::GiveUp(std::string reason) {
  CloseTransport(DisconnectCause::LinkLost, std::move(reason));
  log::Error("{}", lastDisconnect_.LogLine());
}

void NetConnection::Handle(const wire::Resumed& m) {
  if (fromNothing_ && link_ == Link::Up && state_ == NetState::Authenticating) {
    // The room follows as a joiner hears it (NetRooms' Joined), then what the seat missed.
    fromNothing_ = false;
    restarted_ = true;
    replayed_ = false;
    resumeSecret_ = m.resumeSecret;
    userId_ = m.userId;
    state_ = NetState::Joining;
    log::Info("Seat {} in room {} taken back after a restart ({} messages missed)", m.localNumber,
              Printable(m.room, 200), m.missed);
    return;
  }
  if (link_ == Link::Up || state_ != NetState::Joined || m.localNumber != net_.Rooms().LocalNumber()) {
    log::Warning("Unexpected resume answer from the server; ignored");
    return;
  }
  link_ = Link::Up;
  resumeSecret_ = m.resumeSecret;
  userId_ = m.userId;
  log::Info("Seat taken back after {:.1f} s ({} messages missed)", client_.time().GameTime() - linkLostAt_, m.missed);
  RememberSeat();
  net_.Rooms().SetMaster(m.master);
  // Every other client lost track of this one's streams: the next sends are complete.
  net_.Views().SendCompleteNext();
  SendHeld();
  net_.reconnected.Raise();
}

void NetConnection::LogInAfterRefusedResume() {
  log::Info("{} kept no seat for this client ({}); logging in", address_,
            authFailure_.empty() ? std::string("no answer") : Printable(authFailure_, 200));
  fromNothing_ = false;
  resumeSecret_.clear();
  ResumeRecord::Forget(Preferences::Of(client_));
  authFailed_ = false;
  authFailure_.clear();
  ForgetCloseWords();
  transport_.reset();
  incoming_.clear();
  state_ = NetState::Disconnected;
  if (!Connect(gameVersion_)) CloseTransport(DisconnectCause::ConnectFailed, "the transport could not start");
}

void NetConnection::RememberSeat() {
  if (!keepsResumeRecord_) return;
  if (resumeSecret_.empty()) return ForgetSeat();
  ResumeRecord{frontDoor_, resumeSecret_, gameVersion_, address_}.Store(Preferences::Of(client_));
}

void NetConnection::ForgetSeat() {
  EndRestart();
  if (keepsResumeRecord_) ResumeRecord::Forget(Preferences::Of(client_));
}

void NetConnection::SendHeld() {
  auto held = std::move(held_);
  held_.clear();
  heldBytes_ = 0;
  heldOverflow_ = false;
  for (auto& packet : held) {
    ++stats_.packetsSent;
    ++stats_.messagesSent;
    stats_.bytesSent += packet.size();
    transport_->Send(wire::Channel::Reliable, packet);
  }
}

}  // namespace gb
