#include "server/RoomServer.h"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/ConstData.h"
#include "common/Log.h"
#include "common/Printable.h"
#include "server/AccountService.h"

namespace gb::server {
namespace {

// Error codes of failed room operations, as clients receive them.
constexpr int kCodeRoomExists = 32766;
constexpr int kCodeNoMatch = 32760;
constexpr int kCodeNoRoom = 32758;
constexpr int kCodeFull = 32765;
constexpr int kCodeClosed = 32764;
constexpr int kCodeInvalid = 32762;
constexpr int kCodeServerFull = 32763;
constexpr int kCodeAlreadyJoined = 32750;
constexpr int kCodeLimitReached = 32743;
// Refusals logged per peer before the log goes quiet about that peer.
constexpr std::uint64_t kLoggedRefusals = 20;
// Connections refused as "server full" that are logged one by one; the status line
// counts the rest.
constexpr std::uint64_t kLoggedFullRefusals = 20;
// Address buckets kept before the full ones (that remember nothing) are dropped.
constexpr std::size_t kAddressBuckets = 4096;
// Hello's authType of a login by another server's connect token.
constexpr std::uint8_t kAuthConnectToken = 2;
// A health check makes two connections; a host may have that many logged in as one at once.
constexpr int kProbeLoginsPerHost = 2;

// The first login parameter named `key`, or null when the hello has none.
const std::string* AuthParam(const wire::Hello& m, const char* key) {
  for (const auto& [k, v] : m.authParams) {
    if (k == key) return &v;
  }
  return nullptr;
}

// Its value; empty when it is absent.
std::string AuthParameter(const wire::Hello& m, const char* key) {
  const std::string* v = AuthParam(m, key);
  return v != nullptr ? *v : std::string();
}

}  // namespace

RoomServer::RoomServer(ServerConfig config, AccountService* accounts, ServerOutput& output)
    : config_(std::move(config)), accounts_(accounts), output_(output) {
  // Resume secrets are drawn from libsodium's generator.
  if (sodium_init() < 0) log::Error("libsodium could not be initialised");
  RegisterPlugin(ConstData::GameRoomPluginName, std::make_unique<GameRoomPlugin>());
}

RoomServer::~RoomServer() = default;

void RoomServer::RegisterPlugin(const std::string& name, std::unique_ptr<RoomPlugin> plugin) {
  // Registering a name again replaces the earlier plug-in and destroys it.
  plugins_[name] = std::move(plugin);
}

// Counts players seated in rooms; connections that are logging in or choosing a room are not part
// of it.
std::size_t RoomServer::PlayerCount() const {
  std::size_t n = 0;
  for (const auto& [name, room] : rooms_) n += room->Players().size();
  return n;
}

std::vector<RoomSummary> RoomServer::RoomSummaries() const {
  std::vector<RoomSummary> out;
  out.reserve(rooms_.size());
  for (const auto& [name, room] : rooms_) {
    RoomSummary s;
    s.name = name;
    s.players = static_cast<int>(room->Players().size());
    s.maxPlayers = room->Full() ? s.players : room->maxPlayers;
    s.isOpen = room->isOpen;
    s.isVisible = room->isVisible;
    s.gameVersion = room->GameVersion();
    s.order = room->createdOrder;
    for (const std::string& key : room->lobbyProps) {
      if (auto it = room->props.find(key); it != room->props.end()) s.listed[key] = PropertyText(it->second);
    }
    out.push_back(std::move(s));
  }
  return out;
}

// The pointer is borrowed from rooms_ and dies with the room, which closes as soon as its last
// player leaves, so it should not be kept across events.
const Room* RoomServer::FindRoom(const std::string& name) const {
  auto it = rooms_.find(name);
  return it == rooms_.end() ? nullptr : it->second.get();
}

// Leaves the encoded message in buffer_, where SendEncoded, Broadcast and RelayStreams pick it up.
// On false the buffer's content must not be sent; the failure is already counted and logged.
template <class M>
bool RoomServer::EncodeOrLog(const M& message) {
  if (!wire::Encode(message, buffer_)) {
    ++counters_.notSent;
    log::Error("Server message {} breaks a field limit; not sent",
               wire::KindName(static_cast<std::uint8_t>(wire::KindOf(message))));
    return false;
  }
  if (buffer_.size() > wire::kMaxPacketBytes) {
    ++counters_.notSent;
    log::Error("Server message {} of {} bytes is over the packet limit; not sent",
               wire::KindName(static_cast<std::uint8_t>(wire::KindOf(message))), buffer_.size());
    return false;
  }
  return true;
}

// True means the message was handed to the output, not that it arrived. False comes solely from
// encoding, which Join relies on to take back a seat.
template <class M>
bool RoomServer::SendTo(PeerId peer, const M& message, wire::Channel channel) {
  if (!EncodeOrLog(message)) return false;
  SendEncoded(peer, channel);
  return true;
}

void RoomServer::SendBytes(PeerId peer, wire::Channel channel, std::span<const std::uint8_t> packet) {
  ++counters_.messagesOut;
  counters_.bytesOut += packet.size();
  output_.Send(peer, channel, packet);
  if (channel != wire::Channel::Reliable) return;
  if (auto it = peers_.find(peer); it != peers_.end()) CountSent(it->second, packet.size());
}

template <class M>
void RoomServer::Broadcast(Room& room, const M& message, int except, wire::Channel channel) {
  if (!EncodeOrLog(message)) return;
  targets_.clear();
  for (const auto& [number, player] : room.Players()) {
    if (number == except) continue;
    if (player.away) {
      if (channel == wire::Channel::Reliable) KeepMissed(*room.Seat(number), buffer_);
      continue;
    }
    targets_.push_back(player.peer);
  }
  counters_.messagesOut += targets_.size();
  counters_.bytesOut += targets_.size() * buffer_.size();
  output_.SendToMany(targets_, channel, buffer_);
  if (channel != wire::Channel::Reliable) return;
  for (PeerId id : targets_) {
    if (auto it = peers_.find(id); it != peers_.end()) CountSent(it->second, buffer_.size());
  }
}

// Reliable messages wait in the transport until the peer acknowledges them; relayed to a
// peer that does not read, they would grow the server for as long as its room talks.
void RoomServer::CountSent(Peer& peer, std::size_t bytes) {
  ++peer.reliableSent;
  peer.sentSinceCheck += bytes;
  if (peer.sentSinceCheck < config_.queueCheckBytes || peer.notReading) return;
  peer.sentSinceCheck = 0;
  const std::size_t queued = output_.QueuedBytes(peer.id);
  if (queued <= config_.maxQueuedBytes) return;
  peer.notReading = true;
  notReading_.push_back(peer.id);
  ++counters_.refusals[static_cast<std::size_t>(Refusal::NotReading)];
  log::Warning("Peer {} ({}, player {}) is not reading what it is sent ({} KiB waiting to reach it); disconnected",
               peer.id, peer.address, peer.number, queued / 1024);
}

void RoomServer::DropNotReading() {
  // Dropping one tells its room, which may find another.
  while (!notReading_.empty()) {
    const PeerId id = notReading_.back();
    notReading_.pop_back();
    if (auto it = peers_.find(id); it != peers_.end()) {
      Drop(it->second, wire::CloseReason::NotReading, "this client stopped reading what it was sent");
    }
  }
}

void RoomServer::CloseIdleLogins(double now) {
  while (!pendingLogins_.empty() && pendingLogins_.front().due <= now) {
    const PendingLogin due = pendingLogins_.front();
    pendingLogins_.pop_front();
    auto it = peers_.find(due.id);
    if (it == peers_.end() || it->second.serial != due.serial || it->second.authenticated) continue;
    ++counters_.refusals[static_cast<std::size_t>(Refusal::NoLogin)];
    // Counted and summed up once a second (RefusalSummary): a flood must not write a line each.
    log::Debug("Peer {} ({}) did not log in within {:.0f} s; closed", due.id, it->second.address, config_.loginTimeout);
    Drop(it->second, wire::CloseReason::NoLogin, fmt::format("no login within {:.0f} s", config_.loginTimeout));
  }
}

// ---------------------------------------------------------------- state streams

// The packet as it came, with the sender's number written in (and, when entries were
// refused, only the kept ones): it was read whole and found good, and encoding it again
// would cost as much as reading it.
void RoomServer::RelayStreams(Room& room, int sender, const wire::StreamsView& m,
                              std::span<const wire::StreamsView::Entry> kept, double now) {
  std::uint32_t views[wire::kMaxStreamEntries];
  std::size_t n = 0;
  for (const auto& e : kept) views[n++] = e.viewId;
  streamPieces_.clear();
  if (kept.size() == m.Entries().size()) {
    wire::WriteHeaderAndSender(wire::Kind::Streams, sender, streamFront_);
    streamPieces_.push_back(streamFront_);
    streamPieces_.push_back(m.AfterSender());
  } else {
    m.WriteFront(sender, static_cast<std::uint32_t>(kept.size()), streamFront_);
    streamPieces_.push_back(streamFront_);
    for (const auto& e : kept) streamPieces_.push_back(m.Bytes(e));
  }
  if (room.streams.Empty()) flushQueue_.push_back({now + config_.flushInterval * stretch_, &room});
  room.streams.Add(sender, RoomStreams::ViewsKey(std::span(views, n)), streamPieces_, now);
}

void RoomServer::FlushRoom(Room& room, bool shed) {
  listeners_.clear();
  for (const auto& [number, player] : room.Players()) {
    // Streams are superseded by the next ones: a seat whose link is down misses them.
    if (!player.away) listeners_.push_back({number, player.peer});
  }
  const StreamFlush f = room.streams.Flush(listeners_, shed, output_, &waitSink_);
  counters_.messagesOut += f.messages;
  counters_.bytesOut += f.bytes;
  counters_.streamDatagrams += f.datagrams;
  counters_.streamsSuperseded += f.superseded;
  counters_.streamsShed += f.shed;
}

void RoomServer::FlushDue(double now, bool behind) {
  CloseIdleLogins(now);
  ExpireAwaySeats(now);
  std::uint64_t sent = 0;
  const std::uint64_t before = counters_.streamDatagrams;
  while (!flushQueue_.empty() && flushQueue_.front().due <= now) {
    if (sent >= config_.flushDatagramsPerPump) break;
    const DueRoom r = flushQueue_.front();
    flushQueue_.pop_front();
    FlushRoom(*r.room, behind || stretch_ > 1.0 || now - r.due > config_.shedAfter);
    sent = counters_.streamDatagrams - before;
  }
  const bool late = !flushQueue_.empty() && now - flushQueue_.front().due > config_.shedAfter;
  UpdateStretch(now, behind || late);
}

// The longest a stretched wait gets, in flush intervals, and the window it is judged over.
constexpr double kMostStretch = 8.0;
constexpr double kStretchWindow = 0.1;

// Adapts the wait of state streams to load by judging windows of pumps, not single ones, so one
// slow pump does not make the rate jump. The stretch moves by factors of two between 1 and 8.
void RoomServer::UpdateStretch(double now, bool behind) {
  // With no interval there is nothing to stretch, and the factor stays as it is.
  if (config_.flushInterval <= 0.0) return;
  // A negative start means that no window has begun yet.
  if (windowStart_ < 0.0) windowStart_ = now;
  ++windowPumps_;
  if (behind) ++windowBehind_;
  if (now - windowStart_ < kStretchWindow) return;
  const double was = stretch_;
  // Doubles when at least a quarter of the window's pumps were behind, and halves only when none
  // were. Of 10 pumps, 3 behind gives 12 >= 10 and doubles; 2 behind gives 8 and changes nothing;
  // 0 behind halves. The middle range keeps the factor from swinging back and forth.
  if (windowBehind_ * 4 >= windowPumps_) {
    stretch_ = std::min(stretch_ * 2.0, kMostStretch);
  } else if (windowBehind_ == 0) {
    stretch_ = std::max(stretch_ / 2.0, 1.0);
  }
  if (stretch_ != was) {
    log::Debug("Server {}: state streams now wait {:.0f} ms", stretch_ > was ? "behind" : "keeping up",
               config_.flushInterval * stretch_ * 1000.0);
  }
  windowStart_ = now;
  windowPumps_ = 0;
  windowBehind_ = 0;
}

// Sends the waiting bundles at once, due or not and without shedding. FlushRoom does not touch the
// queue, so it can be walked here and cleared afterwards.
void RoomServer::FlushBundles() {
  for (const DueRoom& r : flushQueue_) FlushRoom(*r.room, false);
  flushQueue_.clear();
}

// Infinity stands for nothing waiting, so a caller can take the minimum with its other deadlines
// without a special case. Login deadlines are not included.
double RoomServer::NextFlushAt() const {
  return flushQueue_.empty() ? std::numeric_limits<double>::infinity() : flushQueue_.front().due;
}

// Counts and logs a refusal; it neither answers the peer nor closes the connection, which is up to
// the caller. Refusals 1 to 20 of a peer are logged as warnings, the 21st announces the quiet, and
// from the 22nd on they go to the debug log.
void RoomServer::Refuse(Peer& peer, Refusal reason, const char* kind) {
  ++counters_.refusals[static_cast<std::size_t>(reason)];
  ++peer.refusals;
  if (peer.refusals <= kLoggedRefusals) {
    log::Warning("Refused {} from peer {} ({}, player {}): {}", kind, peer.id, peer.address, peer.number,
                 RefusalName(reason));
  } else if (peer.refusals == kLoggedRefusals + 1) {
    log::Warning("Peer {} ({}) keeps sending refused messages; further ones are logged at debug level", peer.id,
                 peer.address);
  } else {
    log::Debug("Refused {} from peer {} (player {}): {}", kind, peer.id, peer.number, RefusalName(reason));
  }
}

// For refusals the client has to learn of because it may already have acted on its own message.
// The view id names the object concerned; 0 is passed when there is none.
void RoomServer::RefuseAndTell(Peer& peer, Refusal reason, wire::Kind kind, std::uint32_t view_id,
                               std::string message) {
  Refuse(peer, reason, wire::KindName(static_cast<std::uint8_t>(kind)));
  SendTo(peer.id, wire::Refused{static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(reason), view_id,
                                std::move(message)});
}

// The message goes first: the transport sends what was queued before the close.
void RoomServer::Drop(Peer& peer, wire::CloseReason reason, std::string detail) {
  const PeerId id = peer.id;
  SendTo(id, wire::Refused{0, static_cast<std::uint8_t>(reason), 0, std::move(detail)});
  LeaveRoom(peer);
  ForgetSecret(peer.resumeSecret);
  output_.Close(id, reason);
  peers_.erase(id);
}

bool RoomServer::ClosePeer(PeerId peer, wire::CloseReason reason, std::string detail) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return false;
  Drop(it->second, reason, std::move(detail));
  DropNotReading();
  return true;
}

// ---------------------------------------------------------------- transport events

void RoomServer::OnConnect(PeerId peer, double now, const std::string& address) {
  const std::string from = address.empty() ? "?" : Printable(address);
  // Overdue logins first: their slots go to those who log in.
  CloseIdleLogins(now);
  if (peers_.size() >= config_.maxPeers) {
    const std::uint64_t refused = ++counters_.refusals[static_cast<std::size_t>(Refusal::ServerFull)];
    if (refused <= kLoggedFullRefusals) {
      log::Warning("Connection from {} refused: the server is full ({} connections)", from, peers_.size());
    } else {
      log::Debug("Connection from {} refused: the server is full", from);
    }
    // Told at once, so it does not wait out a time-out; the close follows the message.
    SendTo(peer, wire::Refused{0, static_cast<std::uint8_t>(wire::CloseReason::ServerFull), 0,
                               fmt::format("server full ({} connections)", peers_.size())});
    output_.Close(peer, wire::CloseReason::ServerFull);
    return;
  }
  Peer p{peer, false, {}, {}, {}, nullptr, 0, RateLimiter(config_.messagesPerSecond, config_.messageBurst), 0};
  p.address = from;
  p.limiter.Allow(now);
  p.serial = ++connectionSerial_;
  pendingLogins_.push_back({now + config_.loginTimeout, peer, p.serial});
  peers_.emplace(peer, std::move(p));
  // Debug only: the login line says who came, and a flood of connections must not fill the log.
  log::Debug("Peer {} connected from {}", peer, from);
}

void RoomServer::OnDisconnect(PeerId peer, double now, bool lost_link) {
  // Told while the transport still holds the connection: what it could not deliver is
  // taken now, after everything this pump sent it.
  Undelivered undelivered = lost_link ? output_.Abandon(peer) : Undelivered{};
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  log::Debug("Peer {} ({}) {}", peer, it->second.address, lost_link ? "lost its link" : "disconnected");
  if (lost_link && it->second.room != nullptr && !it->second.resumeSecret.empty()) {
    KeepSeat(it->second, now, std::move(undelivered));
  } else {
    LeaveRoom(it->second);
    ForgetSecret(it->second.resumeSecret);
  }
  peers_.erase(it);
  DropNotReading();
}

void RoomServer::OnPacket(PeerId peer, std::span<const std::uint8_t> packet, double now) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  Peer& p = it->second;
  ++counters_.messagesIn;
  counters_.bytesIn += packet.size();
  const wire::PacketHeader header = wire::ReadHeader(packet);
  const Inbound in{packet, now, wire::KindName(header.kind)};
  if (!p.limiter.Allow(now)) return Refuse(p, Refusal::RateLimited, in.kind);
  if (packet.size() > config_.maxMessageBytes) return Refuse(p, Refusal::TooLarge, in.kind);
  // State streams are the bulk of what arrives, and the relay needs only their view ids.
  if (header.Is(wire::Kind::Streams)) {
    if (!streamsIn_.Read(packet)) return RefuseUnreadable(p, in);
    if (!p.authenticated) return Refuse(p, Refusal::NotAuthenticated, in.kind);
    Handle(p, streamsIn_, in);
    DropNotReading();
    return;
  }
  wire::Decoded d = wire::Decode(packet);
  if (d.status == wire::DecodeStatus::UnknownKind) return Refuse(p, Refusal::UnknownKind, in.kind);
  if (d.status == wire::DecodeStatus::WrongVersion) {
    SendTo(p.id, wire::AuthFailed{fmt::format("Protocol version {} is not supported; this server speaks {}", d.version,
                                              wire::kProtocolVersion)});
    Refuse(p, Refusal::Malformed, in.kind);
    Drop(p, wire::CloseReason::WrongVersion,
         fmt::format("{} (protocol {})", config_.gameVersion, wire::kProtocolVersion));
    return;
  }
  if (d.status != wire::DecodeStatus::Ok) return RefuseUnreadable(p, in);
  const bool isHello =
      std::holds_alternative<wire::Hello>(d.message) || std::holds_alternative<wire::Resume>(d.message);
  const bool isPing = std::holds_alternative<wire::Ping>(d.message);
  if (!p.authenticated && !isHello && !isPing) return Refuse(p, Refusal::NotAuthenticated, in.kind);
  HandleMessage(p, d.message, in);
  DropNotReading();
}

void RoomServer::RefuseUnreadable(Peer& p, const Inbound& in) {
  Refuse(p, Refusal::Malformed, in.kind);
  Drop(p, wire::CloseReason::Unreadable, fmt::format("the server could not read a {} message", in.kind));
}

void RoomServer::HandleMessage(Peer& p, wire::Message& message, const Inbound& in) {
  std::visit(
      [&](auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, wire::Streams>) {
          // OnPacket reads streams before this; should one come here, it is read the same way.
          if (streamsIn_.Read(in.packet)) Handle(p, streamsIn_, in);
        } else if constexpr (wire::ServerReceives(M::kKind)) {
          Handle(p, m, in);
        } else {
          // A server-to-client kind sent to the server.
          Refuse(p, Refusal::UnknownKind, in.kind);
        }
      },
      message);
}

void RoomServer::CloseAll() {
  std::vector<PeerId> ids;
  for (auto& [id, p] : peers_) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  for (PeerId id : ids) Drop(peers_.at(id), wire::CloseReason::ShutDown, "the server is shutting down");
  notReading_.clear();
  pendingLogins_.clear();
  flushQueue_.clear();
  rooms_.clear();
  seatsBySecret_.clear();
  awayDue_.clear();
}

// ---------------------------------------------------------------- login and matchmaking

void RoomServer::FailLogin(Peer& p, Refusal reason, const std::string& message) {
  ++counters_.loginFailures;
  ++counters_.refusals[static_cast<std::size_t>(reason)];
  log::Info("Login refused for peer {} ({}): {}", p.id, p.address, Printable(message, 200));
  SendTo(p.id, wire::AuthFailed{message});
  Drop(p, wire::CloseReason::LoginRefused, message);
}

// What the account service does not judge: the hello's own fields.
bool RoomServer::RefuseHello(Peer& p, const wire::Hello& m) {
  // The game version travels twice; the two must say the same, or rooms would be matched
  // by one and the account checked by the other.
  if (const std::string* v = AuthParam(m, "version"); v != nullptr && *v != m.gameVersion) {
    FailLogin(p, Refusal::VersionMismatch,
              fmt::format("The login's version ({}) is not the game's version ({}); please update the game",
                          Printable(*v), Printable(m.gameVersion)));
    return true;
  }
  // A nickname shows on other players' screens: no controls, no text reordering.
  for (const std::string* name : {&m.nickname, AuthParam(m, "user")}) {
    if (name == nullptr) continue;
    if (const std::string why = UnsafeTextReason(*name); !why.empty()) {
      FailLogin(p, Refusal::UnsafeName, "Nickname refused: " + why + "; choose another one");
      return true;
    }
  }
  return false;
}

void RoomServer::Handle(Peer& p, wire::Hello& m, const Inbound& in) {
  if (p.authenticated) {
    Refuse(p, Refusal::NotAuthenticated, "hello (already logged in)");
    return;
  }
  if (RefuseHello(p, m)) return;
  p.gameVersion = m.gameVersion;
  p.nickname = m.nickname;
  if (m.authType == kAuthConnectToken) return AdmitByToken(p, m);
  wire::AuthOk ok;
  if (accounts_ != nullptr) {
    if (m.authType != 1) {
      ++counters_.loginFailures;
      log::Info("Login refused for peer {} ({}): no custom authentication", p.id, p.address);
      SendTo(p.id, wire::AuthFailed{"Custom authentication is required"});
      Drop(p, wire::CloseReason::LoginRefused, "Custom authentication is required");
      return;
    }
    // A client of another version is told both versions, beside the account service's
    // answer, which would refuse it the same.
    if (const std::string sent = AuthParameter(m, "version"); sent != config_.gameVersion) {
      ++counters_.loginFailures;
      const std::string message =
          fmt::format("Version {} is not supported; this server runs {}. Please update the game.",
                      sent.empty() ? "(none)" : sent, config_.gameVersion);
      log::Info("Login refused for peer {} ({}): {}", p.id, p.address, Printable(message, 200));
      SendTo(p.id, wire::AuthFailed{message});
      Drop(p, wire::CloseReason::WrongVersion, config_.gameVersion);
      return;
    }
    // Per host: a device's connections come from one address, each from its own port.
    RateLimiter& creations = NewAccountBucket(HostOf(p.address), in.now);
    AuthResult r = accounts_->Authenticate(m.authParams, creations.Available(in.now));
    if (r.created) creations.Allow(in.now);
    if (!r.ok) {
      ++counters_.loginFailures;
      if (r.refusedNewAccount) ++counters_.refusals[static_cast<std::size_t>(Refusal::TooManyAccounts)];
      // The message quotes what the client sent (its version).
      log::Info("Login refused for peer {} ({}): {}", p.id, p.address, Printable(r.message, 200));
      SendTo(p.id, wire::AuthFailed{r.message});
      Drop(p, wire::CloseReason::LoginRefused, r.message);
      return;
    }
    if (r.probe) {
      const std::string host = HostOf(p.address);
      int probes = 0;
      for (const auto& [id, other] : peers_) probes += other.probe && HostOf(other.address) == host ? 1 : 0;
      if (probes >= kProbeLoginsPerHost) {
        FailLogin(
            p, Refusal::ProbeOnly,
            fmt::format("A health check needs {} connections, and this host has them already", kProbeLoginsPerHost));
        return;
      }
      p.probe = true;
    }
    ok.userId = r.userId;
    ok.data = r.data;
    p.accountData = r.data;
    if (r.userId != kUnstoredUserId) p.account = r.userId;
    if (r.created) log::Info("Account {} created for peer {} ({})", r.userId, p.id, p.address);
  } else {
    ok.userId = std::to_string(++anonymousUsers_);
  }
  ++counters_.logins;
  p.authenticated = true;
  p.userId = ok.userId;
  ok.nickname = p.nickname;
  IssueResumeSecret(p);
  ok.resumeSecret = p.resumeSecret;
  log::Info("Peer {} ({}) logged in as user {} ({}), version {}", p.id, p.address, p.userId, Printable(p.nickname),
            Printable(p.gameVersion));
  SendTo(p.id, ok);
}

// The front door logged the player in and sealed what it answered into the token: this
// server takes that answer instead of asking the account service again.
void RoomServer::AdmitByToken(Peer& p, wire::Hello& m) {
  auto refuse = [&](const std::string& why) {
    ++counters_.loginFailures;
    ++counters_.tokensRefused;
    log::Info("Login refused for peer {} ({}): connect token {}", p.id, p.address, why);
    SendTo(p.id, wire::AuthFailed{"Connect token refused: " + why});
    Drop(p, wire::CloseReason::LoginRefused, "Connect token refused: " + why);
  };
  if (cluster_ == nullptr) return refuse("not taken here: this server is not part of a cluster");
  const std::string* token = nullptr;
  for (const auto& [key, value] : m.authParams) {
    if (key == "token") token = &value;
  }
  if (token == nullptr) return refuse("missing");
  ConnectClaims claims;
  const TokenVerdict verdict = cluster_->OpenToken(*token, claims);
  if (verdict != TokenVerdict::Ok) return refuse(TokenVerdictText(verdict));
  if (claims.gameVersion != m.gameVersion) return refuse("made for another game version");
  wire::AuthOk ok;
  ok.userId = claims.userId;
  ok.data = {{"gold", claims.gold}, {"gem", claims.gem}, {"exp", claims.exp}, {"level", claims.level}};
  ok.nickname = p.nickname;
  p.account = claims.account;
  p.accountData = ok.data;
  p.authenticated = true;
  p.userId = claims.userId;
  // The seat is taken here: so is it kept here over a lost link or a restart.
  IssueResumeSecret(p);
  ok.resumeSecret = p.resumeSecret;
  ++counters_.logins;
  ++counters_.tokenLogins;
  log::Info("Peer {} ({}) logged in as user {} ({}) by connect token, for room {}", p.id, p.address, p.userId,
            Printable(p.nickname), Printable(claims.room));
  SendTo(p.id, ok);
}

void RoomServer::Redirect(Peer& p, wire::Operation operation, const std::string& address, const std::string& room) {
  auto value = [&](const char* key) {
    auto it = p.accountData.find(key);
    const std::int32_t* v = it == p.accountData.end() ? nullptr : std::get_if<std::int32_t>(&it->second);
    return v ? *v : 0;
  };
  ConnectClaims claims;
  claims.address = address;
  claims.room = room;
  claims.userId = p.userId;
  claims.account = p.account;
  claims.gameVersion = p.gameVersion;
  claims.gold = value("gold");
  claims.gem = value("gem");
  claims.exp = value("exp");
  claims.level = value("level");
  ++counters_.redirects;
  log::Info("Peer {} ({}, user {}) sent to {} for room {}", p.id, p.address, p.userId, Printable(address),
            Printable(room));
  SendTo(p.id, wire::Redirect{static_cast<std::uint8_t>(operation), address, room, cluster_->SealToken(claims)});
}

// Finds or makes the creation allowance of one host. The reference points into the table, so use
// it before the next call, which may prune entries.
RateLimiter& RoomServer::NewAccountBucket(const std::string& address, double now) {
  if (newAccounts_.size() >= kAddressBuckets) {
    // Buckets still refilling are kept: dropping one would forget recent creations and give that
    // host a fresh allowance.
    std::erase_if(newAccounts_, [now](auto& entry) { return entry.second.Full(now); });
  }
  auto it = newAccounts_.find(address);
  if (it == newAccounts_.end()) {
    // The hourly rate is turned into a per-second one: 10 accounts an hour is 10 / 3600, or one
    // about every 360 s, on top of the burst.
    it =
        newAccounts_.emplace(address, RateLimiter(config_.newAccountsPerHour / 3600.0, config_.newAccountsBurst)).first;
    it->second.Available(now);
  }
  return it->second;
}

void RoomServer::Handle(Peer& p, wire::SetNickname& m, const Inbound&) {
  if (const std::string why = UnsafeTextReason(m.nickname); !why.empty()) {
    RefuseAndTell(p, Refusal::UnsafeName, wire::Kind::SetNickname, 0, "Nickname refused: " + why);
    return;
  }
  p.nickname = m.nickname;
  if (p.room != nullptr) {
    p.room->SetNickname(p.number, m.nickname);
    Broadcast(*p.room, wire::NicknameChanged{p.number, m.nickname}, -1);
  }
}

void RoomServer::Handle(Peer& p, wire::Ping& m, const Inbound&) { SendTo(p.id, wire::Pong{m.token}); }

void RoomServer::Handle(Peer& p, wire::CreateRoom& m, const Inbound&) {
  auto fail = [&](int code, std::string message) {
    SendTo(p.id,
           wire::OperationFailed{static_cast<std::uint8_t>(wire::Operation::CreateRoom), code, std::move(message)});
  };
  if (p.room != nullptr) return fail(kCodeInvalid, "Already in a room");
  if (StillSending(p, wire::Operation::CreateRoom)) return;
  if (rooms_.size() >= config_.maxRooms) return fail(kCodeServerFull, "The server holds no more rooms");
  std::string name = m.name;
  if (name.empty()) {
    // In a cluster the server's address keeps made-up names apart from other servers'.
    const std::string prefix = cluster_ != nullptr ? cluster_->Address() + "/room-" : "room-";
    do {
      name = fmt::format("{}{}", prefix, ++roomSerial_);
    } while (rooms_.count(name) != 0);
  } else if (rooms_.count(name) != 0) {
    return fail(kCodeRoomExists, "A room of that name exists");
  }
  for (const auto& plugin : m.plugins) {
    if (plugins_.count(plugin) == 0) return fail(kCodeInvalid, "Unknown room plug-in: " + plugin);
  }
  if (cluster_ != nullptr) {
    // One name, one room across the cluster: a name another live server holds is joined there.
    const Cluster::Claim claim = cluster_->ClaimRoom(name);
    if (claim.outcome == Cluster::Claim::Outcome::Elsewhere) {
      return Redirect(p, wire::Operation::CreateRoom, claim.address, name);
    }
    if (claim.outcome != Cluster::Claim::Outcome::Ours) {
      return fail(kCodeInvalid, "The room directory cannot be reached; try again");
    }
  }
  auto room = std::make_unique<Room>(name, p.gameVersion, config_.kept, config_.joins);
  // A health check's room is hidden and has its two seats only.
  const int limit = p.probe ? 2 : config_.maxPlayersPerRoom;
  room->maxPlayers = (m.maxPlayers == 0 || m.maxPlayers > limit) ? limit : m.maxPlayers;
  room->isOpen = m.isOpen;
  room->isVisible = m.isVisible && !p.probe;
  room->probe = p.probe;
  room->props = m.props;
  room->lobbyProps = m.lobbyProps;
  room->plugins = m.plugins;
  room->createdOrder = ++counters_.roomsCreated;
  for (const auto& plugin : m.plugins) plugins_[plugin]->OnRoomCreated(room->props);
  if (!wire::RoomPropsFit(room->props)) {
    if (cluster_ != nullptr) cluster_->ReleaseRoom(name);
    Refuse(p, Refusal::RoomPropsTooLarge, "create-room");
    return fail(kCodeInvalid, fmt::format("Room properties over the limit ({} at most, {} bytes)", wire::kMaxValues,
                                          wire::kMaxRoomPropsBytes));
  }
  Room& r = *room;
  rooms_[name] = std::move(room);
  log::Info("Room {} created by peer {} ({} players at most, version {})", Printable(name), p.id, r.maxPlayers,
            Printable(r.GameVersion()));
  Join(p, r, wire::Operation::CreateRoom);
}

// Walks the open, visible rooms of the player's version that have a free seat and returns the
// oldest one that fits, or null. It changes nothing in the rooms it looks at.
Room* RoomServer::FindMatch(const Peer& p, const wire::JoinRandom& m) {
  Room* best = nullptr;
  const std::string identity = Room::IdentityOf(p.id, p.account);
  for (auto& [name, room] : rooms_) {
    Room& r = *room;
    if (!r.isOpen || !r.isVisible || r.Full() || r.GameVersion() != p.gameVersion) continue;
    // A second connection of an account that plays here (a second window on the same
    // preferences) gets a room of its own: one player, one seat.
    if (r.HasAccount(p.account)) continue;
    // A room this player joined too often is not offered again; another one is.
    if (r.CanSeat(identity, HostOf(p.address)) != SeatVerdict::Ok) continue;
    // An expected size of 0 accepts rooms of any size.
    if (m.expectedMaxPlayers != 0 && r.maxPlayers != m.expectedMaxPlayers) continue;
    bool match = true;
    // Each expected property must be present with an equal value; with none given, any room that
    // got this far matches.
    for (const auto& [key, value] : m.expected) {
      // Only properties listed for the lobby can be matched on.
      const bool listed = std::find(r.lobbyProps.begin(), r.lobbyProps.end(), key) != r.lobbyProps.end();
      auto it = r.props.find(key);
      if (!listed || it == r.props.end() || it->second != value) {
        match = false;
        break;
      }
    }
    // The oldest matching room first, so rooms fill up before new ones are used.
    if (match && (best == nullptr || r.createdOrder < best->createdOrder)) best = &r;
  }
  return best;
}

void RoomServer::Handle(Peer& p, wire::JoinRandom& m, const Inbound&) {
  if (p.room != nullptr) {
    SendTo(p.id, wire::OperationFailed{static_cast<std::uint8_t>(wire::Operation::JoinRandom), kCodeInvalid,
                                       "Already in a room"});
    return;
  }
  if (StillSending(p, wire::Operation::JoinRandom)) return;
  if (p.probe) {
    Refuse(p, Refusal::ProbeOnly, "join-random");
    SendTo(p.id, wire::OperationFailed{static_cast<std::uint8_t>(wire::Operation::JoinRandom), kCodeInvalid,
                                       "A health check takes no seat in a players' room"});
    return;
  }
  Room* room = FindMatch(p, m);
  if (room == nullptr && cluster_ != nullptr) {
    RoomQuery query{p.gameVersion, m.expectedMaxPlayers, {}};
    for (const auto& [key, value] : m.expected) query.expected[key] = PropertyText(value);
    if (auto remote = cluster_->FindRoom(query)) {
      return Redirect(p, wire::Operation::JoinRandom, remote->address, remote->name);
    }
  }
  if (room == nullptr) {
    SendTo(p.id, wire::OperationFailed{static_cast<std::uint8_t>(wire::Operation::JoinRandom), kCodeNoMatch,
                                       "No match found"});
    return;
  }
  Join(p, *room, wire::Operation::JoinRandom);
}

void RoomServer::Handle(Peer& p, wire::JoinRoom& m, const Inbound&) {
  auto fail = [&](int code, std::string message) {
    SendTo(p.id, wire::OperationFailed{static_cast<std::uint8_t>(wire::Operation::JoinRoom), code, std::move(message)});
  };
  if (p.room != nullptr) return fail(kCodeInvalid, "Already in a room");
  if (StillSending(p, wire::Operation::JoinRoom)) return;
  auto it = rooms_.find(m.name);
  if (it == rooms_.end() && cluster_ != nullptr) {
    if (auto address = cluster_->WhereIs(m.name)) return Redirect(p, wire::Operation::JoinRoom, *address, m.name);
  }
  if (it == rooms_.end()) return fail(kCodeNoRoom, "No room of that name");
  Room& room = *it->second;
  // A check's connection joins only its own kind of room; a player never sees one.
  if (room.probe != p.probe) {
    if (p.probe) Refuse(p, Refusal::ProbeOnly, "join-room");
    return fail(p.probe ? kCodeInvalid : kCodeNoRoom,
                p.probe ? "A health check takes no seat in a players' room" : "No room of that name");
  }
  if (!room.isOpen) return fail(kCodeClosed, "The room is closed");
  if (room.Full()) return fail(kCodeFull, "The room is full");
  if (room.GameVersion() != p.gameVersion) return fail(kCodeNoRoom, "No room of that name");
  if (room.HasAccount(p.account)) {
    return fail(kCodeAlreadyJoined, "This account already plays in that room (from another connection)");
  }
  if (!MaySeat(p, room, wire::Operation::JoinRoom)) return;
  Join(p, room, wire::Operation::JoinRoom);
}

// Returns true if the request was refused, with the answer already sent. Joining sends a room's
// whole kept history, so a client that leaves and joins quickly could otherwise pile up one
// history after another in its queue.
bool RoomServer::StillSending(Peer& p, wire::Operation operation) {
  const std::size_t queued = output_.QueuedBytes(p.id);
  if (queued <= config_.joinBacklogBytes) return false;
  Refuse(p, Refusal::StillSending, "room operation");
  SendTo(p.id, wire::OperationFailed{static_cast<std::uint8_t>(operation), kCodeLimitReached,
                                     fmt::format("The server is still sending you the last room ({} KiB on the way); "
                                                 "try again once it has arrived",
                                                 queued / 1024)});
  return true;
}

// Asks the room for a seat and, if there is none, tells the client why.
bool RoomServer::MaySeat(Peer& p, const Room& room, wire::Operation operation) {
  const SeatVerdict verdict = room.CanSeat(Room::IdentityOf(p.id, p.account), HostOf(p.address));
  if (verdict == SeatVerdict::Ok) return true;
  const char* why = "The room is full";
  if (verdict == SeatVerdict::PlayerJoinedTooOften) {
    why = "You have joined this room too often; find another room";
  } else if (verdict == SeatVerdict::HostJoinedTooOften) {
    why = "This room has been joined too often from your address; find another room";
  }
  // A full room is an everyday outcome and does not count against the peer; joining too often
  // does.
  if (verdict != SeatVerdict::Full) Refuse(p, Refusal::TooManyJoins, "join-room");
  SendTo(p.id, wire::OperationFailed{static_cast<std::uint8_t>(operation),
                                     verdict == SeatVerdict::Full ? kCodeFull : kCodeLimitReached, why});
  return false;
}

void RoomServer::Join(Peer& p, Room& room, wire::Operation operation) {
  RoomPlayer& player = room.AddPlayer(p.id, p.nickname, p.account, HostOf(p.address));
  const wire::Joined j = DescribeRoom(room, player.number);
  // The room's limits keep "joined" within the packet limit; should it still not fit, the
  // player is not left counted in a room it never heard of.
  if (!SendTo(p.id, j)) {
    room.RemovePlayer(player.number);
    if (room.Empty()) RemoveRoom(&room);
    SendTo(p.id, wire::OperationFailed{static_cast<std::uint8_t>(operation), kCodeInvalid,
                                       "The room cannot be described in one message"});
    return;
  }
  p.room = &room;
  p.number = player.number;
  player.userId = p.userId;
  player.resumeSecret = p.resumeSecret;
  if (!p.resumeSecret.empty()) seatsBySecret_[SecretKey(p.resumeSecret)] = SeatRef{room.Name(), player.number};
  SendKept(p.id, room);
  Broadcast(room, wire::PlayerJoined{player.number, player.nickname}, player.number);
  log::Info("Room {}: player {} ({}) joined, {} of {}", Printable(room.Name()), player.number,
            Printable(player.nickname), room.Players().size(), room.maxPlayers);
}

wire::Joined RoomServer::DescribeRoom(const Room& room, int number) {
  wire::Joined j;
  j.room = room.Name();
  j.localNumber = number;
  j.master = room.Master();
  j.maxPlayers = static_cast<std::uint8_t>(room.maxPlayers);
  j.isOpen = room.isOpen;
  j.isVisible = room.isVisible;
  j.props = room.props;
  j.lobbyProps = room.lobbyProps;
  for (const auto& [n, rp] : room.Players()) j.players.push_back({n, rp.nickname});
  j.scene = room.Scene();
  j.epoch = room.Epoch();
  j.sceneOwners = room.SceneOwners();
  return j;
}

void RoomServer::SendKept(PeerId peer, const Room& room) {
  for (const auto& kept : room.Cache()) {
    if (EncodeOrLog(kept.message)) SendEncoded(peer, wire::Channel::Reliable);
  }
}

void RoomServer::Handle(Peer& p, wire::LeaveRoom&, const Inbound&) {
  if (p.room == nullptr) {
    Refuse(p, Refusal::NotInRoom, "leave-room");
    return;
  }
  LeaveRoom(p);
  SendTo(p.id, wire::Left{});
}

void RoomServer::LeaveRoom(Peer& p) {
  Room* room = p.room;
  if (room == nullptr) return;
  const int number = p.number;
  p.room = nullptr;
  p.number = 0;
  ForgetSecret(p.resumeSecret);
  RemoveSeat(*room, number);
}

void RoomServer::ReturnTakenObjects(Room& room, int number) {
  std::vector<std::pair<std::uint32_t, int>> returned;
  for (const auto& [id, view] : room.Views()) {
    if (view.owner == number && (view.roomObject || view.creator != number)) {
      returned.emplace_back(id, view.roomObject ? 0 : view.creator);
    }
  }
  for (const auto& owner : room.SceneOwners()) {
    if (owner.owner == number) returned.emplace_back(owner.viewId, 0);
  }
  for (const auto& [id, owner] : returned) {
    room.SetOwner(id, owner);
    Broadcast(room, wire::Ownership{0, room.Epoch(), id, owner}, -1);
  }
}

void RoomServer::RemoveSeat(Room& room_ref, int number) {
  Room* room = &room_ref;
  const int oldMaster = room->Master();
  const int master = room->RemovePlayer(number);
  // The leaver's own objects go everywhere; objects it had taken over return: room
  // objects to the room, other players' objects to their creator.
  std::vector<std::uint32_t> destroyed;
  for (const auto& [id, view] : room->Views()) {
    if (view.creator == number && !view.roomObject) destroyed.push_back(id);
  }
  for (std::uint32_t id : destroyed) {
    room->RemoveView(id);
    Broadcast(*room, wire::Destroy{0, room->Epoch(), id}, -1);
  }
  ReturnTakenObjects(*room, number);
  if (room->Empty()) {
    log::Info("Room {}: player {} left; the room is empty and closes", Printable(room->Name()), number);
    RemoveRoom(room);
    return;
  }
  Broadcast(*room, wire::PlayerLeft{number, master}, -1);
  log::Info("Room {}: player {} left, {} remain", Printable(room->Name()), number, room->Players().size());
  if (master != oldMaster) log::Info("Room {}: master is now player {}", Printable(room->Name()), master);
}

void RoomServer::RemoveRoom(Room* room) {
  std::erase_if(flushQueue_, [room](const DueRoom& r) { return r.room == room; });
  for (const auto& [number, seat] : room->Players()) ForgetSecret(seat.resumeSecret);
  if (cluster_ != nullptr) cluster_->ReleaseRoom(room->Name());
  rooms_.erase(room->Name());
}

// ---------------------------------------------------------------- room messages

bool RoomServer::InCurrentScene(Peer& p, std::uint32_t epoch, const char* kind) {
  // Shared first check of the object messages. After a true result the caller can rely on p.room
  // being set.
  if (p.room == nullptr) {
    Refuse(p, Refusal::NotInRoom, kind);
    return false;
  }
  if (epoch != p.room->Epoch()) {
    // Sent before the sender learnt of a scene change: harmless, not a refusal.
    ++counters_.staleDropped;
    return false;
  }
  return true;
}

void RoomServer::Handle(Peer& p, wire::SetRoomProps& m, const Inbound&) {
  if (p.room == nullptr) return Refuse(p, Refusal::NotInRoom, "set-room-properties");
  Room& room = *p.room;
  if (room.Master() != p.number) return Refuse(p, Refusal::NotMaster, "set-room-properties");
  NetProperties merged = room.props;
  for (const auto& [key, value] : m.props) merged[key] = value;
  // A joiner is sent all of them in one message: a change that would not fit is refused whole.
  if (!wire::RoomPropsFit(merged)) {
    return RefuseAndTell(p, Refusal::RoomPropsTooLarge, wire::Kind::SetRoomProps, 0,
                         fmt::format("Room properties over the limit ({} at most, {} bytes); the change was not made",
                                     wire::kMaxValues, wire::kMaxRoomPropsBytes));
  }
  room.props = std::move(merged);
  if (m.setOpen) room.isOpen = m.isOpen;
  if (m.setVisible) room.isVisible = m.isVisible;
  if (m.setOpen)
    log::Info("Room {}: {} by player {}", Printable(room.Name()), room.isOpen ? "opened" : "closed", p.number);
  Broadcast(room, wire::RoomProps{p.number, m.props, room.isOpen, room.isVisible}, -1);
}

void RoomServer::Handle(Peer& p, wire::LoadScene& m, const Inbound&) {
  if (p.room == nullptr) return Refuse(p, Refusal::NotInRoom, "load-scene");
  Room& room = *p.room;
  if (room.Master() != p.number) return Refuse(p, Refusal::NotMaster, "load-scene");
  room.LoadScene(m.scene);
  log::Info("Room {}: scene {} loaded by player {}", Printable(room.Name()), Printable(m.scene), p.number);
  // The master gets its own load back too: it confirms the scene's number.
  Broadcast(room, wire::LoadScene{p.number, m.scene, room.Epoch()}, -1);
}

void RoomServer::Handle(Peer& p, wire::Instantiate& m, const Inbound& in) {
  if (!InCurrentScene(p, m.epoch, "instantiate")) return;
  Room& room = *p.room;
  const bool ownRange =
      wire::CreatorOfViewId(m.viewId) == static_cast<std::uint32_t>(p.number) && !room.IsSceneViewId(m.viewId);
  if (!ownRange || room.FindView(m.viewId) != nullptr) return Refuse(p, Refusal::BadViewId, "instantiate");
  if (m.roomObject && room.Master() != p.number) return Refuse(p, Refusal::NotMaster, "room-object instantiate");
  m.sender = p.number;
  m.owner = m.roomObject ? 0 : p.number;
  if (const KeepVerdict v = room.AddCreation(m, in.packet.size()); v != KeepVerdict::Kept) {
    return RefuseKept(p, v, wire::Kind::Instantiate, m.viewId);
  }
  Broadcast(room, m, p.number);
}

void RoomServer::Handle(Peer& p, wire::Destroy& m, const Inbound&) {
  if (!InCurrentScene(p, m.epoch, "destroy")) return;
  Room& room = *p.room;
  if (room.FindView(m.viewId) == nullptr) return Refuse(p, Refusal::UnknownView, "destroy");
  if (room.ControllerOf(m.viewId) != p.number) return Refuse(p, Refusal::NotController, "destroy");
  room.RemoveView(m.viewId);
  m.sender = p.number;
  Broadcast(room, m, p.number);
}

void RoomServer::Handle(Peer& p, wire::Ownership& m, const Inbound&) {
  if (!InCurrentScene(p, m.epoch, "ownership")) return;
  Room& room = *p.room;
  const int owner = room.OwnerOf(m.viewId);
  if (owner < 0) return Refuse(p, Refusal::UnknownView, "ownership");
  const bool controller = room.ControllerOf(m.viewId) == p.number;
  // A created room object (a monster, a pickup) may be taken by any client for itself,
  // also from the player driving it now: a monster follows the client of its target.
  // A scene-placed one (the match controller) is the master's to keep or give: whoever
  // held it would write the match's state and announce in the master's place.
  const ViewRecord* record = room.FindView(m.viewId);
  const bool createdRoomObject = record != nullptr && record->roomObject;
  const bool sceneView = room.IsSceneViewId(m.viewId);
  const bool takesRoomObject = !sceneView && (owner == 0 || createdRoomObject) && m.owner == p.number;
  const bool validTarget = m.owner == 0 || room.FindPlayer(m.owner) != nullptr;
  if (!(controller || takesRoomObject) || !validTarget) {
    Refuse(p, sceneView && !controller ? Refusal::NotMaster : Refusal::NotController, "ownership");
    // Only the sender hears of it: its copy goes back to the real owner.
    SendTo(p.id, wire::Ownership{0, room.Epoch(), m.viewId, owner});
    return;
  }
  room.SetOwner(m.viewId, m.owner);
  m.sender = p.number;
  // The sender hears it too: two clients that take one object at once both end with the
  // owner the server settled on last, instead of each believing the other has it.
  Broadcast(room, m, -1);
}

void RoomServer::Handle(Peer& p, wire::Rpc& m, const Inbound& in) {
  if (!InCurrentScene(p, m.epoch, "remote-call")) return;
  Room& room = *p.room;
  const int owner = room.OwnerOf(m.viewId);
  if (owner < 0) return Refuse(p, Refusal::UnknownView, "remote-call");
  const auto audience = static_cast<wire::RpcAudience>(m.audience);
  // An object the scene places and the room owns (the match controller) is where the
  // master announces its decisions to everybody: the gas zone's advance, the players
  // counted out. Anyone else may only ask the master. Room objects that were created
  // (monsters, pickups) take everybody's calls.
  if (room.IsSceneViewId(m.viewId) && owner == 0 && p.number != room.Master() &&
      audience != wire::RpcAudience::Master) {
    return Refuse(p, Refusal::MasterOnlyCall, "remote-call");
  }
  m.sender = p.number;
  // Stamped here and kept with the call: receivers of the master's announcements check
  // it, also when the call is replayed after that master has left.
  m.fromMaster = p.number == room.Master();
  m.relayMs = static_cast<std::uint32_t>(std::llround(in.now * 1000.0));
  switch (audience) {
    case wire::RpcAudience::Others: Broadcast(room, m, p.number); break;
    case wire::RpcAudience::OthersBuffered:
      if (const KeepVerdict v = room.KeepCall(m, in.packet.size(), owner == 0); v != KeepVerdict::Kept) {
        return RefuseKept(p, v, wire::Kind::Rpc, m.viewId);
      }
      Broadcast(room, m, p.number);
      break;
    case wire::RpcAudience::Master:
      if (RoomPlayer* master = room.Seat(room.Master()); master != nullptr && EncodeOrLog(m)) {
        SendToSeat(*master, wire::Channel::Reliable);
      }
      break;
    case wire::RpcAudience::AllViaServer: Broadcast(room, m, -1); break;
    case wire::RpcAudience::AllBufferedViaServer:
      if (const KeepVerdict v = room.KeepCall(m, in.packet.size(), owner == 0); v != KeepVerdict::Kept) {
        return RefuseKept(p, v, wire::Kind::Rpc, m.viewId);
      }
      Broadcast(room, m, -1);
      break;
  }
}

// Neither relayed nor kept: a later joiner would see another room than the players in it.
void RoomServer::RefuseKept(Peer& p, KeepVerdict verdict, wire::Kind kind, std::uint32_t view_id) {
  // The peer must be in a room here; both handlers that call this have checked it.
  const KeptLimits& l = p.room->Limits();
  const std::string why =
      verdict == KeepVerdict::RoomFull
          ? fmt::format(
                "the room keeps at most {} calls and creations ({} KiB) for later joiners, {} of them "
                "({} KiB) only for the master's announcements",
                l.messages, l.bytes / 1024, l.messagesReserved, l.bytesReserved / 1024)
          : fmt::format("one player may have at most {} calls and creations ({} KiB) kept in a room",
                        l.messagesPerPlayer, l.bytesPerPlayer / 1024);
  RefuseAndTell(p, Refusal::KeptTooMuch, kind, view_id, "Not sent: " + why);
}

void RoomServer::Handle(Peer& p, const wire::StreamsView& m, const Inbound& in) {
  if (!InCurrentScene(p, m.Epoch(), "state-streams")) return;
  Room& room = *p.room;
  // Each entry is checked on its own: a bad one costs only itself.
  keptEntries_.clear();
  for (const auto& e : m.Entries()) {
    const int owner = room.OwnerOf(e.viewId);
    if (owner < 0) {
      Refuse(p, Refusal::UnknownView, "state-stream");
    } else if ((owner == 0 ? room.Master() : owner) != p.number) {
      Refuse(p, Refusal::NotController, "state-stream");
    } else {
      keptEntries_.push_back(e);
    }
  }
  if (keptEntries_.empty()) return;
  RelayStreams(room, p.number, m, keptEntries_, in.now);
}

// ---------------------------------------------------------------- seats kept over a lost link

std::string RoomServer::SecretKey(const std::string& secret) {
  unsigned char digest[16];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                     nullptr, 0);
  return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

void RoomServer::ForgetSecret(const std::string& secret) {
  if (!secret.empty()) seatsBySecret_.erase(SecretKey(secret));
}

void RoomServer::IssueResumeSecret(Peer& p) {
  ForgetSecret(p.resumeSecret);
  p.resumeSecret.clear();
  if (config_.resumeGrace <= 0.0) return;
  p.resumeSecret.resize(wire::kResumeSecretBytes);
  randombytes_buf(p.resumeSecret.data(), p.resumeSecret.size());
}

RoomPlayer* RoomServer::FindSeatBySecret(const std::string& secret, Room*& room) {
  room = nullptr;
  if (secret.size() != wire::kResumeSecretBytes) return nullptr;
  auto it = seatsBySecret_.find(SecretKey(secret));
  if (it == seatsBySecret_.end()) return nullptr;
  auto r = rooms_.find(it->second.room);
  if (r == rooms_.end()) return nullptr;
  RoomPlayer* seat = r->second->Seat(it->second.number);
  if (seat == nullptr || seat->resumeSecret.size() != secret.size() ||
      sodium_memcmp(seat->resumeSecret.data(), secret.data(), secret.size()) != 0) {
    return nullptr;
  }
  room = r->second.get();
  return seat;
}

void RoomServer::SendToSeat(RoomPlayer& seat, wire::Channel channel) {
  if (seat.away) {
    if (channel == wire::Channel::Reliable) KeepMissed(seat, buffer_);
    return;
  }
  SendEncoded(seat.peer, channel);
}

void RoomServer::KeepSeat(Peer& p, double now, Undelivered undelivered) {
  Room& room = *p.room;
  const int number = p.number;
  p.room = nullptr;
  p.number = 0;
  RoomPlayer* seat = room.Seat(number);
  if (seat == nullptr) return;
  seat->peer = 0;
  seat->sentBeforeAway = p.reliableSent;
  seat->undelivered = std::move(undelivered);
  const int oldMaster = room.Master();
  const double due = now + config_.resumeGrace;
  const int master = room.SetAway(number, true, due);
  awayDue_.push_back(due);
  ++counters_.seatsKept;
  // Objects it had taken over would stand still: they go back as at a leave. Its own stay.
  ReturnTakenObjects(room, number);
  Broadcast(room, wire::PlayerAway{number, true, master}, number);
  log::Info("Room {}: player {} lost its link; its seat is kept for {:.0f} s", Printable(room.Name()), number,
            config_.resumeGrace);
  if (master != oldMaster) log::Info("Room {}: master is now player {}", Printable(room.Name()), master);
}

void RoomServer::KeepMissed(RoomPlayer& seat, std::span<const std::uint8_t> packet) {
  if (seat.missedTooMuch) return;
  if (seat.missedBytes + packet.size() > config_.missedBytes) {
    seat.missedTooMuch = true;
    seat.missed.clear();
    // Due at once: the next pump gives it up, whatever its time.
    seat.awayUntil = -std::numeric_limits<double>::infinity();
    awayDue_.push_front(seat.awayUntil);
    log::Warning("Player {} missed more than {} KiB while its link was down; its seat is given up", seat.number,
                 config_.missedBytes / 1024);
    return;
  }
  seat.missedBytes += packet.size();
  seat.missed.emplace_back(packet.begin(), packet.end());
}

void RoomServer::ExpireAwaySeats(double now) {
  if (awayDue_.empty() || awayDue_.front() > now) return;
  std::vector<std::pair<std::string, int>> expired;
  while (!awayDue_.empty() && awayDue_.front() <= now) awayDue_.pop_front();
  // Seats given up early (missed too much) carry their own time; a pass finds them all.
  for (auto& [name, room] : rooms_) {
    for (const auto& [number, seat] : room->Players()) {
      if (seat.away && seat.awayUntil <= now) expired.emplace_back(name, number);
    }
  }
  for (const auto& [name, number] : expired) {
    auto it = rooms_.find(name);
    if (it == rooms_.end()) continue;
    const RoomPlayer* seat = it->second->FindPlayer(number);
    if (seat == nullptr) continue;
    ++counters_.seatsGivenUp;
    log::Info("Room {}: player {} did not come back {}; removed", Printable(name), number,
              seat->missedTooMuch ? "before it missed too much" : fmt::format("within {:.0f} s", config_.resumeGrace));
    ForgetSecret(seat->resumeSecret);
    RemoveSeat(*it->second, number);
  }
}

void RoomServer::Handle(Peer& p, wire::Resume& m, const Inbound& in) {
  if (p.authenticated) return Refuse(p, Refusal::NotAuthenticated, "resume (already logged in)");
  Room* room = nullptr;
  RoomPlayer* seat = FindSeatBySecret(m.secret, room);
  auto refuse = [&](const char* why) {
    ++counters_.resumesRefused;
    log::Info("Resume refused for peer {} ({}): {}", p.id, p.address, why);
    const std::string text = std::string("Your place in the match was not kept: ") + why;
    SendTo(p.id, wire::AuthFailed{text});
    Drop(p, wire::CloseReason::LoginRefused, text);
  };
  if (seat == nullptr) return refuse("the server holds no seat for that session (its grace ran out, or it restarted)");
  if (m.gameVersion != room->GameVersion()) return refuse("another game version");
  if (!seat->away) {
    // Back before the server noticed the old link was gone: it goes now, with what it had
    // not delivered.
    auto old = peers_.find(seat->peer);
    if (old != peers_.end()) {
      old->second.room = nullptr;
      old->second.number = 0;
      seat->sentBeforeAway = old->second.reliableSent;
      seat->undelivered = output_.Abandon(old->first);
      peers_.erase(old);
    }
    room->SetAway(seat->number, true, in.now + config_.resumeGrace);
  }
  // A client that starts again holds nothing of the room: it hears the room as a joiner
  // does, then what the seat missed. Otherwise what the old connection sent that never
  // arrived: the last of what it had not delivered.
  const bool fromNothing = m.received == wire::kResumeFromNothing;
  if (!fromNothing &&
      (m.received > seat->sentBeforeAway || seat->sentBeforeAway - m.received > seat->undelivered.size())) {
    const int number = seat->number;
    log::Info("Room {}: player {} took in {} of the {} messages sent on its lost link; {} of them can be sent again",
              Printable(room->Name()), number, m.received, seat->sentBeforeAway, seat->undelivered.size());
    refuse("what the room sent it before the link went down is lost");
    ForgetSecret(seat->resumeSecret);
    return RemoveSeat(*room, number);
  }
  if (seat->missedTooMuch) return refuse("it missed more than the server keeps");
  // A restarted process took in none of what its old connection never acknowledged.
  const std::size_t lost =
      fromNothing ? seat->undelivered.size() : static_cast<std::size_t>(seat->sentBeforeAway - m.received);
  Undelivered again(std::make_move_iterator(seat->undelivered.end() - static_cast<std::ptrdiff_t>(lost)),
                    std::make_move_iterator(seat->undelivered.end()));
  std::vector<std::vector<std::uint8_t>> missed = std::move(seat->missed);
  seat->undelivered.clear();

  // The session takes its seat back, with a fresh secret.
  p.authenticated = true;
  p.userId = seat->userId;
  p.nickname = seat->nickname;
  p.gameVersion = room->GameVersion();
  p.account = seat->account;
  p.room = room;
  p.number = seat->number;
  ForgetSecret(seat->resumeSecret);
  IssueResumeSecret(p);
  seat->resumeSecret = p.resumeSecret;
  if (!p.resumeSecret.empty()) seatsBySecret_[SecretKey(p.resumeSecret)] = SeatRef{room->Name(), seat->number};
  seat->peer = p.id;
  const int masterWhenAway = seat->masterWhenAway;
  const int number = seat->number;
  const int oldMaster = room->Master();
  const int master = room->SetAway(number, false);
  ++counters_.resumes;
  ++counters_.logins;

  wire::Resumed r;
  r.userId = p.userId;
  r.room = room->Name();
  r.localNumber = number;
  r.master = masterWhenAway;
  r.resumeSecret = p.resumeSecret;
  r.missed = static_cast<std::uint32_t>(again.size() + missed.size());
  SendTo(p.id, r);
  if (fromNothing) {
    SendTo(p.id, DescribeRoom(*room, number));
    SendKept(p.id, *room);
  }
  for (auto* list : {&again, &missed}) {
    for (const auto& packet : *list) SendBytes(p.id, wire::Channel::Reliable, packet);
  }
  Broadcast(*room, wire::PlayerAway{number, false, master}, -1);
  log::Info("Room {}: player {} is back{} ({} messages it missed sent again)", Printable(room->Name()), number,
            fromNothing ? " after a restart" : "", r.missed);
  if (master != oldMaster) log::Info("Room {}: master is now player {}", Printable(room->Name()), master);
}

}  // namespace gb::server
