#include "platform/net/NetClient.h"

#include <algorithm>
#include <cmath>

#include "common/Log.h"
#include "common/Printable.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/EnetClientTransport.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/NetObserver.h"
#include "platform/net/NetStream.h"
#include "platform/net/NetworkView.h"
#include "platform/net/ReconnectRule.h"
#include "platform/net/session/SealedClientTransport.h"
#include "platform/prefs/Preferences.h"

namespace gb {
namespace {

wire::RpcAudience AudienceOf(RpcTarget target) {
  switch (target) {
    case RpcTarget::All:
    case RpcTarget::Others: return wire::RpcAudience::Others;
    case RpcTarget::AllBuffered:
    case RpcTarget::OthersBuffered: return wire::RpcAudience::OthersBuffered;
    case RpcTarget::MasterClient: return wire::RpcAudience::Master;
    case RpcTarget::AllViaServer: return wire::RpcAudience::AllViaServer;
    case RpcTarget::AllBufferedViaServer: return wire::RpcAudience::AllBufferedViaServer;
  }
  return wire::RpcAudience::Others;
}

}  // namespace

const char* DisconnectCauseName(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::None: return "none";
    case DisconnectCause::ClientRequest: return "client request";
    case DisconnectCause::ConnectFailed: return "connect failed";
    case DisconnectCause::ServerClosed: return "closed by the server";
    case DisconnectCause::AuthFailed: return "authentication failed";
    case DisconnectCause::ProtocolError: return "protocol error";
    case DisconnectCause::ServerFull: return "server full";
    case DisconnectCause::WrongVersion: return "wrong version";
    case DisconnectCause::NoLogin: return "no login in time";
    case DisconnectCause::NotReading: return "not reading";
    case DisconnectCause::ShutDown: return "server shut down";
    case DisconnectCause::TimedOut: return "timed out";
    case DisconnectCause::SessionFailed: return "session failed";
    case DisconnectCause::ServerKeyChanged: return "server key changed";
    case DisconnectCause::LinkLost: return "link lost";
  }
  return "unknown";
}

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

}  // namespace

NetClient::NetClient(Client& client) : client_(client), room_(*this) {
  beforeHook_ = client_.AddFrameHook(Client::FramePhase::BeforeUpdate, [this] { OnBeforeUpdate(); });
  afterHook_ = client_.AddFrameHook(Client::FramePhase::AfterFrame, [this] { OnAfterFrame(); });
}

NetClient::~NetClient() {
  client_.RemoveFrameHook(beforeHook_);
  client_.RemoveFrameHook(afterHook_);
  if (transport_) transport_->Disconnect();
  for (auto& [id, view] : views_) view->net_ = nullptr;
}

// Sealed on the wire; the server's key is checked against the one this client's profile
// keeps for the address (first use keeps it).
void NetClient::UseServer(const std::string& host, std::uint16_t port) {
  transportFactory_ = [this, host, port] { return MakeServerTransport(host, port); };
}

// The one place a connection to a server at an address is made: the configured server and
// a cluster's redirect to another both come here.
std::unique_ptr<ClientTransport> NetClient::MakeServerTransport(const std::string& host, std::uint16_t port) {
  // One attempt waits as long as the retry rule allows it; an established connection longer.
  const auto connect_ms = static_cast<std::uint32_t>(ReconnectRule::ForClients().attemptTimeout * 1000.0);
  const std::string address = fmt::format("{}:{}", host, port);
  return std::make_unique<session::SealedClientTransport>(
      std::make_unique<EnetClientTransport>(host, port, 5000, connect_ms), address,
      session::ServerTrust(Preferences::Of(client_), trustNewKey_));
}

void NetClient::UseLoopback(LoopbackNetwork& network) {
  transportFactory_ = [&network] { return network.CreateClient(); };
}

void NetClient::SetNickName(std::string nickname) {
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

void NetClient::SetSendRate(int per_second) { sendRate_ = std::clamp(per_second, 1, 100); }

bool NetClient::IsConnected() const {
  return state_ == NetState::ConnectedToMaster || state_ == NetState::Joining || state_ == NetState::Joined ||
         state_ == NetState::Leaving;
}

// ---------------------------------------------------------------- connection

bool NetClient::ConnectUsingSettings(const std::string& game_version) {
  if (state_ != NetState::Disconnected) {
    log::Warning("Connect ignored: the client is not disconnected");
    return false;
  }
  if (!transportFactory_) {
    log::Error("Connect failed: no server configured");
    return false;
  }
  gameVersion_ = game_version;
  transport_ = transportFactory_();
  if (transport_) address_ = transport_->Describe();
  if (!transport_ || !transport_->Connect()) {
    transport_.reset();
    log::Error("Connect failed: the transport could not start");
    return false;
  }
  state_ = NetState::Connecting;
  connectStartedAt_ = client_.time().GameTime();
  authFailed_ = false;
  authFailure_.clear();
  closeReason_.reset();
  closeDetail_.clear();
  return true;
}

void NetClient::Disconnect() {
  if (state_ == NetState::Disconnected) return;
  disconnectRequested_ = true;
}

void NetClient::CloseTransport(DisconnectCause cause, std::string detail) {
  const bool wasInRoom = InRoom() || state_ == NetState::Leaving;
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
  if (wasInRoom) LeaveRoomLocally();
  state_ = NetState::Disconnected;
  disconnectRequested_ = false;
  disconnected.Raise(cause);
}

void NetClient::HandleTransportConnected() {
  reliableReceived_ = 0;
  if (link_ != Link::Up) {
    // Not a new login: the session's secret takes its seat back.
    Send(wire::Resume{gameVersion_, resumeSecret_, receivedOnLost_});
    transport_->Flush();
    return;
  }
  state_ = NetState::Authenticating;
  connected.Raise();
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

// ---------------------------------------------------------------- frame

void NetClient::OnBeforeUpdate() {
  if (disconnectRequested_) {
    CloseTransport(DisconnectCause::ClientRequest);
    return;
  }
  if (link_ != Link::Up) TickReconnect();
  CheckSceneLoaded();
  Receive();
  Dispatch();
  peerLog_.Flush(client_.time().GameTime());
}

void NetClient::OnAfterFrame() {
  if (!transport_) return;
  if (InRoom()) {
    sendAccumulator_ += client_.time().DeltaTime();
    const double interval = 1.0 / sendRate_;
    if (sendAccumulator_ >= interval) {
      // One write per due tick; a long frame does not make a burst of stale writes.
      sendAccumulator_ = std::fmod(sendAccumulator_, interval);
      WriteStreams();
    }
  }
  transport_->Flush();
}

void NetClient::SendAllOutgoingCommands() {
  if (transport_) transport_->Flush();
}

void NetClient::Receive() {
  if (!transport_) return;
  events_.clear();
  transport_->Poll(events_);
  for (auto& e : events_) {
    switch (e.type) {
      case TransportEvent::Type::Connected: HandleTransportConnected(); break;
      case TransportEvent::Type::Disconnected: {
        // What arrived before the close is still handled (an auth failure's message).
        Dispatch();
        if (!transport_) return;  // a callback disconnected
        if (link_ != Link::Up) {
          // A try to take the seat back: refused (the server said why), or no answer yet.
          transport_.reset();
          if (authFailed_ || closeReason_) {
            std::string why = !authFailure_.empty() ? authFailure_ : closeDetail_;
            authFailed_ = false;
            authFailure_.clear();
            closeReason_.reset();
            closeDetail_.clear();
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
        return;
      }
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

bool NetClient::Accept(std::span<const std::uint8_t> packet) {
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
void NetClient::HandleTransportDisconnected(const TransportEvent& e) {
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
  closeReason_.reset();
  closeDetail_.clear();
  transport_.reset();
  CloseTransport(cause, std::move(detail));
}

void NetClient::Dispatch() {
  while (!incoming_.empty() && !awaitingEpoch_) {
    wire::Decoded d = std::move(incoming_.front());
    incoming_.pop_front();
    if (!DispatchOne(d)) break;
    if (!transport_) return;  // a callback disconnected
  }
}

template <class M>
bool NetClient::Send(const M& message, wire::Channel channel) {
  if (!transport_ && link_ == Link::Up) return false;
  if (!wire::Encode(message, sendBuffer_)) {
    log::Error("Message {} breaks a field limit or holds a float that is not finite; not sent",
               wire::KindName(static_cast<std::uint8_t>(M::kKind)));
    return false;
  }
  return SendEncoded(M::kKind, channel);
}

// What a client held while its link was down: a few seconds of one player's calls.
constexpr std::size_t kMostHeldBytes = 256 * 1024;

bool NetClient::SendEncoded(wire::Kind kind, wire::Channel channel) {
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

bool NetClient::DispatchOne(const wire::Decoded& d) {
  bool goOn = true;
  std::visit(
      [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, wire::LoadScene>) {
          goOn = Handle(m);
        } else if constexpr (wire::ClientReceives(M::kKind)) {
          Handle(m);
        } else {
          log::Warning("Server sent a client-only message ({}); ignored", wire::KindName(d.kind));
        }
      },
      d.message);
  return goOn && !awaitingEpoch_;
}

// ---------------------------------------------------------------- login and rooms

void NetClient::Handle(const wire::AuthOk& m) {
  userId_ = m.userId;
  resumeSecret_ = m.resumeSecret;
  if (redirect_) {
    // Logged in by the token: straight on to the room, as the operation asked.
    state_ = NetState::Joining;
    Send(wire::JoinRoom{redirect_->room});
    return;
  }
  state_ = NetState::ConnectedToMaster;
  customAuthenticationResponse.Raise(AuthResponse{m.userId, m.data});
  if (state_ == NetState::ConnectedToMaster) connectedToMaster.Raise();
}

void NetClient::Handle(const wire::AuthFailed& m) {
  authFailed_ = true;
  authFailure_ = m.message;
  if (link_ != Link::Up) return;  // the seat was not kept: the give-up says why
  customAuthenticationFailed.Raise(m.message);
}

void NetClient::Handle(const wire::Refused& m) {
  if (m.refusedKind == 0) {
    // The close follows; its report says the rest.
    log::Debug("The server closes the connection (reason {}): {}", m.reason, Printable(m.message, 200));
    closeReason_ = wire::CloseReasonFrom(m.reason);
    closeDetail_ = m.message;
    return;
  }
  log::Warning("The server refused {}{}: {}", wire::KindName(m.refusedKind),
               m.viewId != 0 ? fmt::format(" (view {})", m.viewId) : std::string(), Printable(m.message, 200));
  refused.Raise(m.refusedKind, m.message);
}

void NetClient::Handle(const wire::Redirect& m) {
  const std::size_t colon = m.address.rfind(':');
  const std::string host = colon == std::string::npos ? std::string() : m.address.substr(0, colon);
  const std::string digits = colon == std::string::npos ? std::string() : m.address.substr(colon + 1);
  const long port = digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos
                        ? 0
                        : std::stol(digits);
  if (state_ != NetState::Joining || host.empty() || port <= 0 || port > 65535) {
    log::Warning("Ignored a redirect to {} for room {}", Printable(m.address, 200), Printable(m.room, 200));
    Handle(wire::OperationFailed{m.operation, 32758, "The room's server could not be reached"});
    return;
  }
  log::Info("Room {} is on {}: connecting there", Printable(m.room, 200), Printable(m.address, 200));
  // The front door's connection closes quietly: the player is not leaving.
  transport_->Flush();
  transport_->Disconnect();
  incoming_.clear();
  redirect_ = m;
  createdRoom_ = false;
  closeReason_.reset();
  closeDetail_.clear();
  transport_ = MakeServerTransport(host, static_cast<std::uint16_t>(port));
  address_ = transport_->Describe();
  connectStartedAt_ = client_.time().GameTime();
  if (!transport_->Connect()) {
    CloseTransport(DisconnectCause::ConnectFailed, "the room's server " + address_ + " could not be reached");
    return;
  }
  state_ = NetState::Connecting;
}

void NetClient::Handle(const wire::OperationFailed& m) {
  if (state_ == NetState::Joining) state_ = NetState::ConnectedToMaster;
  if (redirect_) {
    // The join at the room's server answers the operation asked of the front door.
    const std::uint8_t asked = redirect_->operation;
    redirect_.reset();
    if (m.operation != asked) return Handle(wire::OperationFailed{asked, m.code, m.message});
  }
  if (m.operation == static_cast<std::uint8_t>(wire::Operation::CreateRoom)) {
    createRoomFailed.Raise(m.code, m.message);
  } else if (m.operation == static_cast<std::uint8_t>(wire::Operation::JoinRoom)) {
    joinRoomFailed.Raise(m.code, m.message);
  } else {
    joinRandomFailed.Raise(m.code, m.message);
  }
}

bool NetClient::CreateRoom(const std::string& name, const RoomOptions& options) {
  if (state_ != NetState::ConnectedToMaster) {
    log::Warning("CreateRoom ignored: not on the master server");
    return false;
  }
  wire::CreateRoom m;
  m.name = name;
  m.maxPlayers = static_cast<std::uint8_t>(std::clamp(options.maxPlayers, 0, 255));
  m.isOpen = options.isOpen;
  m.isVisible = options.isVisible;
  m.props = options.customRoomProperties;
  m.lobbyProps = options.customRoomPropertiesForLobby;
  m.plugins = options.plugins;
  state_ = NetState::Joining;
  createdRoom_ = true;
  Send(m);
  return true;
}

bool NetClient::JoinRandomRoom(const NetProperties& expected_properties, int expected_max_players) {
  if (state_ != NetState::ConnectedToMaster) {
    log::Warning("JoinRandomRoom ignored: not on the master server");
    return false;
  }
  wire::JoinRandom m;
  m.expected = expected_properties;
  m.expectedMaxPlayers = static_cast<std::uint8_t>(std::clamp(expected_max_players, 0, 255));
  state_ = NetState::Joining;
  createdRoom_ = false;
  Send(m);
  return true;
}

bool NetClient::JoinRoom(const std::string& name) {
  if (state_ != NetState::ConnectedToMaster) {
    log::Warning("JoinRoom ignored: not on the master server");
    return false;
  }
  state_ = NetState::Joining;
  createdRoom_ = false;
  Send(wire::JoinRoom{name});
  return true;
}

bool NetClient::LeaveRoom() {
  if (!InRoom()) return false;
  Send(wire::LeaveRoom{});
  state_ = NetState::Leaving;
  return true;
}

void NetClient::Handle(const wire::Joined& m) {
  room_.name_ = m.room;
  room_.maxPlayers_ = m.maxPlayers;
  room_.isOpen_ = m.isOpen;
  room_.isVisible_ = m.isVisible;
  room_.master_ = m.master;
  room_.props_ = m.props;
  room_.lobbyProps_ = m.lobbyProps;
  room_.players_.clear();
  for (const auto& p : m.players) room_.players_[p.number] = NetPlayer{p.number, p.nickname, p.number == m.localNumber};
  localNumber_ = m.localNumber;
  nextViewSequence_ = 1;
  streamSequence_ = 0;
  lastStreamSequence_.clear();
  sent_.clear();
  heard_.clear();
  sceneOwners_.clear();
  for (const auto& v : m.sceneOwners) sceneOwners_[v.viewId] = v.owner;
  roomEpoch_ = m.epoch;
  state_ = NetState::Joined;
  redirect_.reset();
  // Views that are already in the scene belong to this room from now on.
  for (auto& [id, view] : views_) {
    if (view->IsSceneView()) view->owner_ = sceneOwners_.count(id) ? sceneOwners_[id] : 0;
  }
  // A room scene to load comes after the callbacks, so a load they ask for does not win
  // over it; until it is built, what they send belongs to the scene it replaces. Without
  // one, this scene is the room's from now on: the callbacks' messages (the player's own
  // object, typically) carry its number.
  const bool syncScene = autoSyncScene_ && !m.scene.empty();
  if (!syncScene) loadedEpoch_ = m.epoch;
  if (createdRoom_) createdRoom.Raise();
  joinedRoom.Raise();
  if (syncScene && InRoom()) RequestRoomScene(m.scene, m.epoch);
}

void NetClient::Handle(const wire::Left&) {
  LeaveRoomLocally();
  state_ = NetState::ConnectedToMaster;
  leftRoom.Raise();
  if (state_ == NetState::ConnectedToMaster) connectedToMaster.Raise();
}

void NetClient::LeaveRoomLocally() {
  DestroyNetworkedObjects();
  awayPlayers_.clear();
  peerLog_.Reset(client_.time().GameTime());
  room_ = NetRoom(*this);
  localNumber_ = 0;
  awaitingEpoch_.reset();
  loadedEpoch_ = kNoEpoch;
  sceneOwners_.clear();
  for (auto& [id, view] : views_) view->owner_ = 0;
}

// Creations of the room go with it; objects placed by the scene stay.
void NetClient::DestroyNetworkedObjects() {
  std::vector<NetworkView*> created;
  for (auto& [id, view] : views_) {
    if (!view->IsSceneView()) created.push_back(view);
  }
  for (NetworkView* view : created) {
    UnregisterView(*view);
    GameObject& object = view->gameObject();
    if (!object.IsDestroyed()) object.scene().Destroy(&object);
  }
}

void NetClient::Handle(const wire::PlayerJoined& m) {
  if (!InRoom()) return;
  NetPlayer player{m.number, m.nickname, false};
  room_.players_[m.number] = player;
  // The newcomer knows none of our states: the next send of each is complete.
  for (auto& [id, sent] : sent_) sent.sinceComplete = kCompleteEvery;
  playerEnteredRoom.Raise(player);
}

void NetClient::Handle(const wire::PlayerLeft& m) {
  if (!InRoom()) return;
  auto it = room_.players_.find(m.number);
  if (it == room_.players_.end()) return;
  NetPlayer gone = it->second;
  room_.players_.erase(it);
  awayPlayers_.erase(m.number);
  lastStreamSequence_.erase(m.number);
  const bool masterChanged = m.master != room_.master_;
  room_.master_ = m.master;
  if (masterChanged) {
    if (const NetPlayer* master = FindPlayer(m.master)) masterClientSwitched.Raise(*master);
  }
  playerLeftRoom.Raise(gone);
}

// ---------------------------------------------------------------- a lost link

// Only a link lost without a word: a server that closes on purpose says why (a reason in
// its last message or in the disconnect data), and keeps no seat for it.
bool NetClient::MayResume(std::uint32_t close_reason) const {
  return InRoom() && !resumeSecret_.empty() && !authFailed_ && !closeReason_ && close_reason == 0 &&
         !disconnectRequested_ && resumeGrace_ > 0.0;
}

bool NetClient::DropLink(double seconds) {
  if (!InRoom() || !transport_ || link_ != Link::Up || !MayResume(0)) return false;
  log::Warning("Link cut for {:.1f} s (test)", seconds);
  transport_->Cut();
  transport_.reset();
  BeginReconnect();
  holdUntil_ = client_.time().GameTime() + seconds;
  nextAttemptAt_ = holdUntil_;
  return true;
}

void NetClient::BeginReconnect() {
  const double now = client_.time().GameTime();
  receivedOnLost_ = reliableReceived_;
  link_ = Link::Waiting;
  linkLostAt_ = now;
  nextAttemptAt_ = now;
  log::Warning("Link to the room lost; taking the seat back (for {:.0f} s)", resumeGrace_);
  // The server hands the master role on at once, to the lowest number whose link is up;
  // this client does not decide for the room meanwhile.
  if (room_.master_ == localNumber_) {
    for (const auto& [number, player] : room_.players_) {
      if (number == localNumber_ || IsAway(number)) continue;
      room_.master_ = number;
      masterClientSwitched.Raise(player);
      break;
    }
  }
  reconnecting.Raise();
}

void NetClient::TickReconnect() {
  const double now = client_.time().GameTime();
  if (now - linkLostAt_ > resumeGrace_) {
    GiveUp(fmt::format("timed out: no way back within {:.0f} s", resumeGrace_));
    return;
  }
  if (link_ != Link::Waiting || now < nextAttemptAt_) return;
  nextAttemptAt_ = now + 1.0;
  transport_ = transportFactory_ ? transportFactory_() : nullptr;
  if (!transport_ || !transport_->Connect()) {
    transport_.reset();
    return;
  }
  link_ = Link::Connecting;
}

// The report of the close words the cause, with the server's address, in one line.
void NetClient::GiveUp(std::string reason) {
  CloseTransport(DisconnectCause::LinkLost, std::move(reason));
  log::Error("{}", lastDisconnect_.LogLine());
}

void NetClient::Handle(const wire::Resumed& m) {
  if (link_ == Link::Up || !InRoom() || m.localNumber != localNumber_) {
    log::Warning("Unexpected resume answer from the server; ignored");
    return;
  }
  link_ = Link::Up;
  resumeSecret_ = m.resumeSecret;
  userId_ = m.userId;
  log::Info("Seat taken back after {:.1f} s ({} messages missed)", client_.time().GameTime() - linkLostAt_, m.missed);
  if (m.master != room_.master_) {
    room_.master_ = m.master;
    if (const NetPlayer* master = FindPlayer(m.master)) masterClientSwitched.Raise(*master);
  }
  // Every other client lost track of this one's streams: the next sends are complete.
  for (auto& [id, sent] : sent_) sent.sinceComplete = kCompleteEvery;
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
  reconnected.Raise();
}

void NetClient::Handle(const wire::PlayerAway& m) {
  if (!InRoom()) return;
  const auto it = room_.players_.find(m.number);
  if (it == room_.players_.end()) return;
  if (m.number != localNumber_) {
    if (m.away) {
      awayPlayers_.insert(m.number);
    } else {
      awayPlayers_.erase(m.number);
      // It knows none of our states any more.
      for (auto& [id, sent] : sent_) sent.sinceComplete = kCompleteEvery;
    }
  }
  if (m.master != room_.master_) {
    room_.master_ = m.master;
    if (const NetPlayer* master = FindPlayer(m.master)) masterClientSwitched.Raise(*master);
  }
  if (m.number != localNumber_) playerAwayChanged.Raise(m.number, m.away);
}

void NetClient::Handle(const wire::RoomProps& m) {
  if (!InRoom()) return;
  for (const auto& [key, value] : m.changed) room_.props_[key] = value;
  room_.isOpen_ = m.isOpen;
  room_.isVisible_ = m.isVisible;
  roomPropertiesChanged.Raise(m.changed);
}

void NetClient::Handle(const wire::NicknameChanged& m) {
  if (!InRoom()) return;
  auto it = room_.players_.find(m.number);
  if (it != room_.players_.end()) it->second.nickname = m.nickname;
}

void NetClient::Ping() {
  if (!transport_) return;
  pingSentAt_ = client_.time().GameTime();
  Send(wire::Ping{++pingToken_});
}

void NetClient::Handle(const wire::Pong& m) {
  if (m.token == pingToken_) lastRoundTrip_ = client_.time().GameTime() - pingSentAt_;
}

bool NetClient::CheckInRoom(const char* what) const {
  if (InRoom()) return true;
  log::Warning("{} ignored: not in a room", what);
  return false;
}

void NetClient::SendRoomProps(const NetProperties& changed, std::optional<bool> open, std::optional<bool> visible) {
  wire::SetRoomProps m;
  m.props = changed;
  m.setOpen = open.has_value();
  m.isOpen = open.value_or(true);
  m.setVisible = visible.has_value();
  m.isVisible = visible.value_or(true);
  Send(m);
}

NetPlayer NetClient::LocalPlayer() const {
  if (const NetPlayer* p = FindPlayer(localNumber_); p != nullptr && InRoom()) return *p;
  return NetPlayer{-1, nickname_, true};
}

const NetPlayer* NetClient::MasterClient() const { return InRoom() ? FindPlayer(room_.master_) : nullptr; }

const NetPlayer* NetClient::FindPlayer(int number) const {
  if (!InRoom()) return nullptr;
  auto it = room_.players_.find(number);
  return it == room_.players_.end() ? nullptr : &it->second;
}

std::vector<NetPlayer> NetClient::PlayerList() const {
  std::vector<NetPlayer> out;
  if (!InRoom()) return out;
  for (const auto& [n, p] : room_.players_) out.push_back(p);
  return out;
}

std::vector<NetPlayer> NetClient::PlayerListOthers() const {
  std::vector<NetPlayer> out;
  for (const auto& p : PlayerList()) {
    if (!p.isLocal) out.push_back(p);
  }
  return out;
}

// ---------------------------------------------------------------- scenes

void NetClient::LoadLevel(const std::string& scene) {
  if (!InRoom()) {
    client_.scenes().LoadScene(scene);
    return;
  }
  if (!IsMasterClient()) {
    log::Warning("LoadLevel({}) by a client that is not the master: loaded here only", scene);
    client_.scenes().LoadScene(scene);
    return;
  }
  if (!client_.scenes().Has(scene)) {
    log::Error("Scene not found: {}", scene);
    return;
  }
  Send(wire::LoadScene{0, scene, roomEpoch_ + 1});
  RequestRoomScene(scene, roomEpoch_ + 1);
}

void NetClient::RequestRoomScene(const std::string& scene, std::uint32_t epoch) {
  roomEpoch_ = epoch;
  sceneOwners_.clear();
  // The name comes from the master: checked here, so the log quotes it safely.
  if (!client_.scenes().Has(scene)) {
    log::Error("The room's scene {} is not known here", Printable(scene));
    loadedEpoch_ = epoch;
    return;
  }
  if (!client_.scenes().LoadScene(scene)) {
    loadedEpoch_ = epoch;
    return;
  }
  // Until the new scene is built, what arrives belongs to it: hold it.
  awaitingEpoch_ = epoch;
  loadedEpoch_ = kNoEpoch;
}

// A requested load is applied at the end of the frame that asked for it: the scene
// manager clears its pending load, then builds the new scene. From then on (the new
// scene's Awake hooks included) messages belong to the new scene.
void NetClient::CheckSceneLoaded() {
  if (!awaitingEpoch_ || client_.scenes().PendingLoad().has_value()) return;
  loadedEpoch_ = *awaitingEpoch_;
  awaitingEpoch_.reset();
}

std::uint32_t NetClient::SendEpoch() {
  CheckSceneLoaded();
  return loadedEpoch_;
}

bool NetClient::Handle(const wire::LoadScene& m) {
  if (!InRoom()) return true;
  if (m.sender == localNumber_) {
    // The server's confirmation of our own load.
    if (m.epoch != roomEpoch_) {
      log::Warning("Room scene number corrected from {} to {}", roomEpoch_, m.epoch);
      roomEpoch_ = m.epoch;
      if (awaitingEpoch_) awaitingEpoch_ = m.epoch;
      else loadedEpoch_ = m.epoch;
    }
    return true;
  }
  if (!autoSyncScene_) {
    roomEpoch_ = m.epoch;
    loadedEpoch_ = m.epoch;
    return true;
  }
  RequestRoomScene(m.scene, m.epoch);
  return !awaitingEpoch_;
}

// ---------------------------------------------------------------- networked objects

std::uint32_t NetClient::NextViewId() {
  if (nextViewSequence_ > wire::kMaxViewSequence) return 0;
  return wire::MakeViewId(localNumber_, nextViewSequence_++);
}

wire::Instantiate NetClient::CreationMessage(const std::string& prefab, const Vec3& position, const Quat& rotation,
                                             int group, const NetValues& data) {
  wire::Instantiate m;
  m.prefab = prefab;
  m.position = position;
  m.rotation = rotation;
  m.group = static_cast<std::uint8_t>(std::clamp(group, 0, 255));
  m.data = data;
  return m;
}

GameObject* NetClient::Instantiate(const std::string& prefab, const Vec3& position, const Quat& rotation, int group,
                                   const NetValues& data) {
  wire::Instantiate m = CreationMessage(prefab, position, rotation, group, data);
  m.owner = InRoom() ? localNumber_ : 0;
  m.sender = m.owner;
  return CreateAndSend(m);
}

GameObject* NetClient::InstantiateRoomObject(const std::string& prefab, const Vec3& position, const Quat& rotation,
                                             int group, const NetValues& data) {
  if (InRoom() && !IsMasterClient()) {
    log::Warning("InstantiateRoomObject({}) refused: only the master client creates room objects", prefab);
    return nullptr;
  }
  wire::Instantiate m = CreationMessage(prefab, position, rotation, group, data);
  m.owner = 0;
  m.roomObject = true;
  m.sender = InRoom() ? localNumber_ : 0;
  return CreateAndSend(m);
}

// The creation is issued when Instantiate is called, so it goes out before anything the
// new object sends while it is built: its Awake and creation hooks may already call on
// it (a character removed from the match at once), and the room refuses calls for a view
// it has not been told about. Hence: checked, numbered and sent first, built after.
GameObject* NetClient::CreateAndSend(wire::Instantiate& m) {
  if (!client_.resources().HasPrefab(m.prefab)) {
    log::Warning("Resource not found: {}", m.prefab);
    return nullptr;
  }
  if (InRoom()) {
    m.viewId = NextViewId();
    if (m.viewId == 0) {
      log::Error("No view ids left for {}", m.prefab);
      return nullptr;
    }
    m.epoch = SendEpoch();
    if (!Send(m)) return nullptr;
  }
  return CreateNetworked(m, true);
}

GameObject* NetClient::CreateNetworked(const wire::Instantiate& m, bool local) {
  Scene& scene = client_.scene();
  // A local creation's checks came before it was sent; what fails here came from a peer.
  const int from = local ? 0 : m.sender;
  if (!client_.resources().HasPrefab(m.prefab)) {
    WarnAboutPeer(from, fmt::format("Resource not found: {} (created by player {})", Printable(m.prefab), m.sender));
    return nullptr;
  }
  if (m.viewId != 0 && views_.count(m.viewId) != 0) {
    WarnAboutPeer(from, fmt::format("Creation of {} by player {} with view id {} that exists already; ignored",
                                    Printable(m.prefab), m.sender, m.viewId));
    return nullptr;
  }
  GameObject* object = nullptr;
  NetworkView* view = nullptr;
  {
    // One build scope around the prefab and the view's set-up, so the object's Awake
    // hooks see the view id, owner and data.
    Scene::BuildScope scope(scene);
    object = client_.resources().Instantiate(scene, m.prefab, m.position, m.rotation);
    if (object == nullptr) return nullptr;
    view = object->GetComponent<NetworkView>();
    if (view == nullptr) view = object->AddComponent<NetworkView>();
    view->viewId_ = m.viewId;
    view->owner_ = m.owner;
    view->creator_ = m.sender;
    view->roomObject_ = m.roomObject;
    view->group_ = m.group;
    view->prefab_ = m.prefab;
    view->data_ = m.data;
    view->net_ = this;
    // The view registers itself in its Awake (at the end of this scope), so a view that
    // never wakes (an inactive prefab) is never left behind in the registry.
  }
  (void)local;
  for (auto& c : object->Components()) {
    if (c->IsDestroyed()) continue;
    if (auto* listener = dynamic_cast<NetInstantiateListener*>(c.get())) listener->OnNetInstantiate(*view);
  }
  return object;
}

bool NetClient::Destroy(GameObject* object) {
  if (object == nullptr) return false;
  NetworkView* view = object->GetComponent<NetworkView>();
  if (view == nullptr) {
    object->scene().Destroy(object);
    return true;
  }
  return Destroy(*view);
}

bool NetClient::Destroy(NetworkView& view) {
  if (!view.IsMine()) {
    log::Warning("Destroy of view {} refused: this client does not control it", view.ViewId());
    return false;
  }
  if (InRoom() && view.IsNetworked()) {
    if (view.IsSceneView()) {
      log::Warning("Destroy of scene view {} refused: scene objects go with their scene", view.ViewId());
      return false;
    }
    Send(wire::Destroy{0, SendEpoch(), view.ViewId()});
  }
  UnregisterView(view);
  GameObject& object = view.gameObject();
  object.scene().Destroy(&object);
  return true;
}

NetworkView* NetClient::FindView(std::uint32_t view_id) const {
  auto it = views_.find(view_id);
  return it == views_.end() ? nullptr : it->second;
}

void NetClient::RegisterView(NetworkView& view) {
  view.net_ = this;
  if (view.viewId_ == 0 && view.sceneViewId != 0) {
    if (view.sceneViewId > kMaxSceneViewId) {
      log::Error("Scene view id {} is above {}; the view stays local", view.sceneViewId, kMaxSceneViewId);
      return;
    }
    view.viewId_ = view.sceneViewId;
    view.roomObject_ = true;
    auto it = sceneOwners_.find(view.viewId_);
    view.owner_ = it == sceneOwners_.end() ? 0 : it->second;
  }
  if (view.viewId_ == 0) return;
  auto [it, inserted] = views_.emplace(view.viewId_, &view);
  if (!inserted && it->second != &view) {
    log::Error("Two views with id {} ({} and {}); the second stays local", view.viewId_,
               it->second->gameObject().Name(), view.gameObject().Name());
    view.viewId_ = 0;
  }
}

void NetClient::UnregisterView(NetworkView& view) {
  auto it = views_.find(view.viewId_);
  if (it != views_.end() && it->second == &view) {
    views_.erase(it);
    sent_.erase(view.viewId_);
    heard_.erase(view.viewId_);
  }
}

bool NetClient::CanControl(const NetworkView& view) const {
  if (!InRoom() || !view.IsNetworked()) return true;
  return view.owner_ == localNumber_ || (view.owner_ == 0 && IsMasterClient());
}

void NetClient::Handle(const wire::Instantiate& m) {
  if (!InRoom() || m.epoch != loadedEpoch_) {
    ++stats_.droppedStale;
    return;
  }
  CreateNetworked(m, false);
}

void NetClient::Handle(const wire::Destroy& m) {
  if (!InRoom() || m.epoch != loadedEpoch_) {
    ++stats_.droppedStale;
    return;
  }
  NetworkView* view = FindView(m.viewId);
  if (view == nullptr) return;
  UnregisterView(*view);
  GameObject& object = view->gameObject();
  object.scene().Destroy(&object);
}

bool NetClient::TransferOwnership(NetworkView& view, int new_owner) {
  if (!InRoom() || !view.IsNetworked()) {
    view.owner_ = new_owner;
    return true;
  }
  const bool controller = CanControl(view);
  // Created room objects may be taken from whoever holds them (the server agrees); the
  // scene's own objects only change hands by their controller.
  const bool takeRoomObject =
      !view.IsSceneView() && (view.owner_ == 0 || view.roomObject_) && new_owner == localNumber_;
  if (!controller && !takeRoomObject) {
    if (view.IsSceneView() && view.owner_ == 0) {
      log::Warning("Ownership change of scene view {} refused: the master keeps or gives it", view.ViewId());
      return false;
    }
    log::Warning("Ownership change of view {} refused: it belongs to player {}", view.ViewId(), view.owner_);
    return false;
  }
  if (new_owner != 0 && FindPlayer(new_owner) == nullptr) {
    log::Warning("Ownership change of view {} refused: no player {}", view.ViewId(), new_owner);
    return false;
  }
  if (new_owner == view.owner_) return true;
  view.owner_ = new_owner;
  if (view.IsSceneView()) sceneOwners_[view.ViewId()] = new_owner;
  Send(wire::Ownership{0, SendEpoch(), view.ViewId(), new_owner});
  return true;
}

void NetClient::Handle(const wire::Ownership& m) {
  if (!InRoom() || m.epoch != loadedEpoch_) {
    ++stats_.droppedStale;
    return;
  }
  if (wire::IsSceneViewId(m.viewId)) sceneOwners_[m.viewId] = m.owner;
  if (NetworkView* view = FindView(m.viewId)) view->owner_ = m.owner;
}

void NetClient::SendRpc(NetworkView& view, const std::string& name, RpcTarget target, NetValues args) {
  const bool networked = InRoom() && view.IsNetworked();
  if (!networked) {
    if (target != RpcTarget::Others && target != RpcTarget::OthersBuffered) {
      RunRpc(view, name, args, LocalNumber(), !InRoom() || IsMasterClient());
    }
    return;
  }
  const bool runNow = target == RpcTarget::All || target == RpcTarget::AllBuffered ||
                      (target == RpcTarget::MasterClient && IsMasterClient());
  if (target == RpcTarget::MasterClient && IsMasterClient()) {
    RunRpc(view, name, args, localNumber_, true);
    return;
  }
  wire::Rpc m;
  m.epoch = SendEpoch();
  m.viewId = view.ViewId();
  m.audience = static_cast<std::uint8_t>(AudienceOf(target));
  m.name = name;
  m.args = std::move(args);
  Send(m);
  if (runNow) RunRpc(view, name, m.args, localNumber_, IsMasterClient());
}

void NetClient::RunRpc(NetworkView& view, const std::string& name, const NetValues& args, int sender, bool from_master,
                       double relay_time) {
  const int previous = currentRpcSender_;
  currentRpcSender_ = sender;
  view.RunRpc(RpcCall{name, args, sender, from_master, relay_time});
  currentRpcSender_ = previous;
}

void NetClient::WarnAboutPeer(int sender, std::string_view line) {
  // This client's own calls carry its own number in a room, and 0 or less outside one.
  if (sender <= 0 || (InRoom() && sender == localNumber_)) {
    log::Warning("{}", line);
    return;
  }
  peerLog_.Warn(sender, client_.time().GameTime(), line);
}

void NetClient::Handle(const wire::Rpc& m) {
  if (!InRoom() || m.epoch != loadedEpoch_) {
    ++stats_.droppedStale;
    return;
  }
  NetworkView* view = FindView(m.viewId);
  if (view == nullptr) {
    WarnAboutPeer(m.sender, fmt::format("Remote call {} from player {} for view {} that is not on this client; ignored",
                                        Printable(m.name), m.sender, m.viewId));
    return;
  }
  RunRpc(*view, m.name, m.args, m.sender, m.fromMaster, static_cast<double>(m.relayMs) / 1000.0);
}

void NetClient::WriteStreams() {
  wire::Streams m;
  m.epoch = SendEpoch();
  if (m.epoch == kNoEpoch) return;
  // Each packet stays under one datagram: a fragmented unreliable packet is lost whole
  // when one fragment is.
  constexpr std::size_t kStreamPacketBytes = 1100;
  std::size_t bytes = wire::MeasureBytes(m);
  auto flush = [&] {
    if (m.entries.empty()) return;
    m.sequence = ++streamSequence_;
    Send(m, wire::Channel::Unreliable);
    m.entries.clear();
    bytes = wire::MeasureBytes(m);
  };
  for (auto& [id, view] : views_) {
    if (!CanControl(*view) || !view->HasObservers()) continue;
    if (!view->gameObject().ActiveInHierarchy()) continue;
    SentState& sent = sent_[id];
    // A view that asks for a lower rate than the client's is written every n-th tick;
    // the view id spreads the views over the ticks.
    const float rate = view->SendRate();
    const std::uint32_t every =
        rate > 0.0f ? static_cast<std::uint32_t>(std::max(1.0f, std::round(static_cast<float>(sendRate_) / rate))) : 1u;
    if ((sent.ticks++ + id) % every != 0) continue;
    NetStream stream;
    view->Serialize(stream);
    if (stream.Count() == 0) continue;
    wire::StreamEntry entry = ChangedSince(sent, stream.TakeValues(), id);
    if (entry.values.empty() && !entry.Complete()) {  // nothing changed lately
      Remember(sent, entry);
      continue;
    }
    wire::Streams one{0, 0, 0, {entry}};
    const std::optional<std::size_t> oneBytes = wire::Measure(one);
    if (!oneBytes) {
      // A value the wire cannot carry (not finite, over a limit): this view's state is
      // not sent this tick; the others' still is.
      if (unsendableViews_.insert(id).second) {
        log::Warning(
            "State stream of view {} ({}) holds a value the wire refuses (not finite or over a limit); "
            "not sent while it does",
            id, view->gameObject().Name());
      }
      continue;
    }
    unsendableViews_.erase(id);
    Remember(sent, entry);
    const std::size_t entryBytes = *oneBytes - wire::MeasureBytes(wire::Streams{});
    if (!m.entries.empty() &&
        (bytes + entryBytes > kStreamPacketBytes || m.entries.size() == wire::kMaxStreamEntries)) {
      flush();
    }
    m.entries.push_back(std::move(entry));
    bytes += entryBytes;
  }
  flush();
}

// Which values go: those that changed in the last kRepeatChanges sends (so one lost packet
// loses nothing), and all of them every kCompleteEvery sends, for readers that missed
// more or joined since.
wire::StreamEntry NetClient::ChangedSince(SentState& sent, NetValues values, std::uint32_t view_id) {
  const bool complete = sent.last.size() != values.size() || values.size() > 64 || sent.sinceComplete >= kCompleteEvery;
  sent.age.resize(values.size(), 0);
  std::uint64_t present = 0;
  NetValues changed;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i >= sent.last.size() || values[i] != sent.last[i]) sent.age[i] = 0;
    if (sent.age[i] < kRepeatChanges) {
      present |= std::uint64_t{1} << i;
      if (!complete) changed.push_back(values[i]);
    }
  }
  sent.pending = std::move(values);
  if (complete) return wire::StreamEntry{view_id, sent.pending};
  return wire::StreamEntry{view_id, std::move(changed), present, static_cast<std::uint32_t>(sent.pending.size())};
}

void NetClient::Remember(SentState& sent, const wire::StreamEntry& entry) {
  for (auto& a : sent.age) a = static_cast<std::uint8_t>(std::min(255, a + 1));
  sent.sinceComplete = entry.Complete() ? 0 : sent.sinceComplete + 1;
  sent.last = std::move(sent.pending);
}

void NetClient::Handle(const wire::Streams& m) {
  if (!InRoom() || m.epoch != loadedEpoch_) {
    ++stats_.droppedStale;
    return;
  }
  auto& last = lastStreamSequence_[m.sender];
  if (m.sequence <= last) {
    ++stats_.droppedStale;
    return;
  }
  last = m.sequence;
  for (const auto& entry : m.entries) {
    NetworkView* view = FindView(entry.viewId);
    if (view == nullptr || CanControl(*view)) continue;
    NetValues& known = heard_[entry.viewId];
    if (entry.Complete()) {
      known = entry.values;
    } else {
      // Only the changed values came: the rest stand as the last complete state had them.
      if (known.size() != entry.total) continue;  // none yet: wait for a complete one
      std::size_t next = 0;
      for (std::uint32_t i = 0; i < entry.total; ++i) {
        if ((entry.present >> i) & 1) known[i] = entry.values[next++];
      }
    }
    NetStream stream(known, m.sender);
    view->Serialize(stream);
    if (stream.Failed()) {
      WarnAboutPeer(m.sender, fmt::format("State stream of view {} from player {} did not match its reader; the rest "
                                          "was skipped",
                                          entry.viewId, m.sender));
    }
  }
}

}  // namespace gb
