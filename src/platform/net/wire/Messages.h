#pragma once
// Every message of the room protocol, declared once with its limits. A packet is
//   magic "GB" (2 bytes) | protocol version (1) | kind (1) | body
// and carries exactly one message. Client-to-server and server-to-client share the
// relayed kinds (scene load, creation, destroy, ownership, remote call, state streams):
// the server overwrites their `sender` with the number of the peer it came from, so a
// client can never speak for another.
#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/NetValue.h"
#include "platform/net/wire/WireStream.h"

namespace gb::wire {

inline constexpr std::uint8_t kProtocolVersion = 4;
inline constexpr std::size_t kHeaderBytes = 4;
inline constexpr std::size_t kMaxName = 128;     // keys, room, scene, prefab and call names
inline constexpr std::size_t kMaxText = 1024;    // auth values, messages, text values
inline constexpr std::size_t kMaxNickname = 64;  // a room lists every player's, so they stay short
inline constexpr std::uint32_t kMaxValues = 64;  // arguments, instantiation data, properties
inline constexpr std::uint32_t kMaxPlayersOnWire = 255;
inline constexpr std::uint32_t kMaxStreamEntries = 256;
inline constexpr std::uint32_t kMaxListedViews = 4096;
// A room's properties, encoded, at most: with every other field of "joined" at its limit
// the message still fits in one packet.
inline constexpr std::size_t kMaxRoomPropsBytes = 16 * 1024;
// The largest packet either end sends or accepts.
inline constexpr std::size_t kMaxPacketBytes = 64 * 1024;
// The bytes of a resume secret: random, issued by the server with each login and resume.
inline constexpr std::size_t kResumeSecretBytes = 32;

// View ids. 1..kMaxSceneViewId are placed by scenes, the same on every client. A networked
// creation's id carries its creator's player number above kViewSequenceBits and a
// per-creator sequence below; numbers are never reused in a room, so ids never collide.
inline constexpr std::uint32_t kMaxSceneViewId = 999;
inline constexpr int kViewSequenceBits = 20;
inline constexpr std::uint32_t kMaxViewSequence = (1u << kViewSequenceBits) - 1;
inline constexpr int kMaxPlayerNumber = (1 << (32 - kViewSequenceBits)) - 1;
constexpr bool IsSceneViewId(std::uint32_t view_id) { return view_id != 0 && view_id <= kMaxSceneViewId; }
constexpr std::uint32_t CreatorOfViewId(std::uint32_t view_id) { return view_id >> kViewSequenceBits; }
constexpr std::uint32_t MakeViewId(int creator, std::uint32_t sequence) {
  return (static_cast<std::uint32_t>(creator) << kViewSequenceBits) | sequence;
}

// Who sends a kind: a client, the server, or both (relayed, sender stamped by the server).
enum class Direction : std::uint8_t { ToServer, ToClient, Relayed };

// Every message kind, once: its struct, number, log name and direction. The Kind enum,
// the Message variant, KindName and both ends' dispatch follow from this list.
#define GB_WIRE_MESSAGES(X)                            \
  X(Hello, 1, "hello", ToServer)                       \
  X(CreateRoom, 2, "create-room", ToServer)            \
  X(JoinRandom, 3, "join-random", ToServer)            \
  X(LeaveRoom, 4, "leave-room", ToServer)              \
  X(SetNickname, 5, "set-nickname", ToServer)          \
  X(SetRoomProps, 6, "set-room-properties", ToServer)  \
  X(Ping, 7, "ping", ToServer)                         \
  X(JoinRoom, 8, "join-room", ToServer)                \
  X(Resume, 9, "resume", ToServer)                     \
  X(LoadScene, 20, "load-scene", Relayed)              \
  X(Instantiate, 21, "instantiate", Relayed)           \
  X(Destroy, 22, "destroy", Relayed)                   \
  X(Ownership, 23, "ownership", Relayed)               \
  X(Rpc, 24, "remote-call", Relayed)                   \
  X(Streams, 25, "state-streams", Relayed)             \
  X(AuthOk, 40, "auth-ok", ToClient)                   \
  X(AuthFailed, 41, "auth-failed", ToClient)           \
  X(OperationFailed, 42, "operation-failed", ToClient) \
  X(Joined, 43, "joined", ToClient)                    \
  X(Left, 44, "left", ToClient)                        \
  X(PlayerJoined, 45, "player-joined", ToClient)       \
  X(PlayerLeft, 46, "player-left", ToClient)           \
  X(RoomProps, 47, "room-properties", ToClient)        \
  X(NicknameChanged, 48, "nickname-changed", ToClient) \
  X(Pong, 49, "pong", ToClient)                        \
  X(Refused, 50, "refused", ToClient)                  \
  X(Redirect, 52, "redirect", ToClient)                \
  X(Resumed, 51, "resumed", ToClient)                  \
  X(PlayerAway, 53, "player-away", ToClient)

enum class Kind : std::uint8_t {
#define GB_WIRE_KIND(name, number, text, direction) name = (number),
  GB_WIRE_MESSAGES(GB_WIRE_KIND)
#undef GB_WIRE_KIND
  // Several whole packets of the relayed kinds in one, each as [u16 length][packet]; the
  // server bundles the state streams it relays to one client in one pass.
  Bundle = 26,
};

constexpr Direction DirectionOf(Kind kind) {
  switch (kind) {
#define GB_WIRE_DIRECTION(name, number, text, direction) \
  case Kind::name: return Direction::direction;
    GB_WIRE_MESSAGES(GB_WIRE_DIRECTION)
#undef GB_WIRE_DIRECTION
    case Kind::Bundle: break;
  }
  return Direction::Relayed;
}
constexpr bool ServerReceives(Kind kind) { return DirectionOf(kind) != Direction::ToClient; }
constexpr bool ClientReceives(Kind kind) { return DirectionOf(kind) != Direction::ToServer; }

// Channels of the transports: reliable and ordered, or unreliable and sequenced.
enum class Channel : std::uint8_t { Reliable = 0, Unreliable = 1 };

// A value is a type tag and its bytes: an int as a zigzag varint, a bool in its tag
// alone (2 false, 6 true), floats as they are.
inline constexpr std::uint8_t kTagTrue = 6;

template <class S>
bool SerializeValue(S& s, NetValue& v) {
  auto tag = static_cast<std::uint8_t>(v.index());
  if (const bool* b = std::get_if<bool>(&v); b != nullptr && *b) tag = kTagTrue;
  if (!s.U8(tag)) return false;
  if constexpr (S::kReading) {
    switch (tag) {
      case 0: v = std::int32_t{0}; break;
      case 1: v = 0.0f; break;
      case 2: v = false; return true;
      case kTagTrue: v = true; return true;
      case 3: v = Vec3(0.0f); break;
      case 4: v = Quat(1, 0, 0, 0); break;
      case 5: v = std::string(); break;
      default: return false;
    }
  }
  switch (v.index()) {
    case 0: return VarI32(s, std::get<0>(v));
    case 1: return s.F32(std::get<1>(v));
    case 2: return true;
    case 3: {
      auto& p = std::get<3>(v);
      return s.F32(p.x) && s.F32(p.y) && s.F32(p.z);
    }
    case 4: {
      auto& q = std::get<4>(v);
      return s.F32(q.x) && s.F32(q.y) && s.F32(q.z) && s.F32(q.w);
    }
    default: return s.Str(std::get<5>(v), kMaxText);
  }
}

template <class S>
bool SerializeValues(S& s, NetValues& values) {
  return SerializeList(s, values, kMaxValues, [](S& st, NetValue& v) { return SerializeValue(st, v); });
}

template <class S>
bool SerializeProps(S& s, NetProperties& props) {
  auto n = static_cast<std::uint32_t>(props.size());
  if (!s.Count(n, kMaxValues)) return false;
  if constexpr (S::kReading) {
    props.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
      std::string key;
      NetValue value;
      if (!s.Str(key, kMaxName) || !SerializeValue(s, value)) return false;
      props[std::move(key)] = std::move(value);
    }
    return true;
  } else {
    for (auto& [key, value] : props) {
      std::string k = key;
      if (!s.Str(k, kMaxName) || !SerializeValue(s, value)) return false;
    }
    return true;
  }
}

template <class S>
bool SerializeNames(S& s, std::vector<std::string>& names) {
  return SerializeList(s, names, kMaxValues, [](S& st, std::string& n) { return st.Str(n, kMaxName); });
}

template <class S>
bool SerializeVec3(S& s, Vec3& v) {
  return s.F32(v.x) && s.F32(v.y) && s.F32(v.z);
}
template <class S>
bool SerializeQuat(S& s, Quat& q) {
  return s.F32(q.x) && s.F32(q.y) && s.F32(q.z) && s.F32(q.w);
}

struct Hello {
  static constexpr Kind kKind = Kind::Hello;
  std::string gameVersion;
  std::string nickname;
  // 0 none, 1 custom (the parameters go to the account service), 2 a connect token from
  // another server of the cluster (one parameter, "token"; see Redirect).
  std::uint8_t authType = 0;
  std::vector<std::pair<std::string, std::string>> authParams;
  template <class S>
  bool Serialize(S& s) {
    return s.Str(gameVersion, kMaxName) && s.Str(nickname, kMaxNickname) && s.U8(authType) &&
           SerializeList(s, authParams, kMaxValues, [](S& st, std::pair<std::string, std::string>& p) {
             return st.Str(p.first, kMaxName) && st.Str(p.second, kMaxText);
           });
  }
};

struct CreateRoom {
  static constexpr Kind kKind = Kind::CreateRoom;
  std::string name;             // empty: the server chooses a unique name
  std::uint8_t maxPlayers = 0;  // 0: the server's limit
  bool isOpen = true;
  bool isVisible = true;
  NetProperties props;
  std::vector<std::string> lobbyProps;
  std::vector<std::string> plugins;
  template <class S>
  bool Serialize(S& s) {
    return s.Str(name, kMaxName) && s.U8(maxPlayers) && s.Bool(isOpen) && s.Bool(isVisible) &&
           SerializeProps(s, props) && SerializeNames(s, lobbyProps) && SerializeNames(s, plugins);
  }
};

struct JoinRandom {
  static constexpr Kind kKind = Kind::JoinRandom;
  NetProperties expected;
  std::uint8_t expectedMaxPlayers = 0;  // 0: any
  template <class S>
  bool Serialize(S& s) {
    return SerializeProps(s, expected) && s.U8(expectedMaxPlayers);
  }
};

// Joins the named room when it is open and has a free place.
struct JoinRoom {
  static constexpr Kind kKind = Kind::JoinRoom;
  std::string name;
  template <class S>
  bool Serialize(S& s) {
    return s.Str(name, kMaxName);
  }
};

// Sent in place of Hello on a new connection after a lost link: takes back the seat the
// server keeps for the session that was given `secret`.
struct Resume {
  static constexpr Kind kKind = Kind::Resume;
  std::string gameVersion;
  std::string secret;
  // The reliable packets the client took in on the connection it lost: the server sends
  // again what came after.
  std::uint64_t received = 0;
  template <class S>
  bool Serialize(S& s) {
    return s.Str(gameVersion, kMaxName) && s.Str(secret, kResumeSecretBytes) && s.Var(received);
  }
};

// Resume's `received` from a client that holds nothing of the room (its process started
// again): the server describes the room to it as to a joiner (Joined, then what the scene
// kept) and then sends what the seat missed while it was away.
inline constexpr std::uint64_t kResumeFromNothing = ~std::uint64_t{0};

struct LeaveRoom {
  static constexpr Kind kKind = Kind::LeaveRoom;
  template <class S>
  bool Serialize(S&) {
    return true;
  }
};

struct SetNickname {
  static constexpr Kind kKind = Kind::SetNickname;
  std::string nickname;
  template <class S>
  bool Serialize(S& s) {
    return s.Str(nickname, kMaxNickname);
  }
};

struct SetRoomProps {
  static constexpr Kind kKind = Kind::SetRoomProps;
  NetProperties props;
  bool setOpen = false;
  bool isOpen = true;
  bool setVisible = false;
  bool isVisible = true;
  template <class S>
  bool Serialize(S& s) {
    return SerializeProps(s, props) && s.Bool(setOpen) && s.Bool(isOpen) && s.Bool(setVisible) && s.Bool(isVisible);
  }
};

struct Ping {
  static constexpr Kind kKind = Kind::Ping;
  std::uint32_t token = 0;
  template <class S>
  bool Serialize(S& s) {
    return s.U32(token);
  }
};

// The room's scene. `epoch` numbers the scene loads of a room; messages about objects
// carry the epoch of the scene they belong to, so the server drops those of an old one.
struct LoadScene {
  static constexpr Kind kKind = Kind::LoadScene;
  std::int32_t sender = 0;
  std::string scene;
  std::uint32_t epoch = 0;
  template <class S>
  bool Serialize(S& s) {
    return s.I32(sender) && s.Str(scene, kMaxName) && s.U32(epoch);
  }
};

struct Instantiate {
  static constexpr Kind kKind = Kind::Instantiate;
  std::int32_t sender = 0;
  std::uint32_t epoch = 0;
  std::uint32_t viewId = 0;
  std::int32_t owner = 0;  // 0: the room
  bool roomObject = false;
  std::uint8_t group = 0;
  std::string prefab;
  Vec3 position{0.0f};
  Quat rotation{1, 0, 0, 0};
  NetValues data;
  template <class S>
  bool Serialize(S& s) {
    return s.I32(sender) && s.U32(epoch) && s.U32(viewId) && s.I32(owner) && s.Bool(roomObject) && s.U8(group) &&
           s.Str(prefab, kMaxName) && SerializeVec3(s, position) && SerializeQuat(s, rotation) &&
           SerializeValues(s, data);
  }
};

struct Destroy {
  static constexpr Kind kKind = Kind::Destroy;
  std::int32_t sender = 0;
  std::uint32_t epoch = 0;
  std::uint32_t viewId = 0;
  template <class S>
  bool Serialize(S& s) {
    return s.I32(sender) && s.U32(epoch) && s.U32(viewId);
  }
};

struct Ownership {
  static constexpr Kind kKind = Kind::Ownership;
  std::int32_t sender = 0;
  std::uint32_t epoch = 0;
  std::uint32_t viewId = 0;
  std::int32_t owner = 0;
  template <class S>
  bool Serialize(S& s) {
    return s.I32(sender) && s.U32(epoch) && s.U32(viewId) && s.I32(owner);
  }
};

// Audiences of a remote call, as the wire numbers them.
enum class RpcAudience : std::uint8_t {
  Others = 0,          // the sender ran it already
  OthersBuffered = 1,  // ... and the server keeps it for later joiners
  Master = 2,
  AllViaServer = 3,  // the sender too, when it comes back
  AllBufferedViaServer = 4,
};

struct Rpc {
  static constexpr Kind kKind = Kind::Rpc;
  std::int32_t sender = 0;
  std::uint32_t epoch = 0;
  std::uint32_t viewId = 0;
  std::uint8_t audience = 0;
  std::string name;
  NetValues args;
  // Whether the sender was the room's master when the server relayed the call. Like
  // `sender`, only the server sets it, from its own room, and a kept call keeps it: a
  // later joiner that gets the call replayed learns who was master then, not now.
  bool fromMaster = false;
  // The server's clock, in milliseconds, when it relayed the call; set by the server like
  // `sender` and kept with a kept call. Every receiver reads the same stamp, so checks that
  // need time between calls (a rate limit) decide alike on every client.
  std::uint32_t relayMs = 0;
  template <class S>
  bool Serialize(S& s) {
    return s.I32(sender) && s.U32(epoch) && s.U32(viewId) && s.U8(audience, 0, 4) && s.Bool(fromMaster) &&
           s.U32(relayMs) && s.Str(name, kMaxName) && SerializeValues(s, args);
  }
};

// One view's state in one send. A writer sends only the values that changed lately:
// `present` marks which of the view's `total` values `values` holds, in order (all of
// them when present is kAllPresent, and then total is values.size()). Readers keep the
// rest from earlier sends.
inline constexpr std::uint64_t kAllPresent = ~std::uint64_t{0};

struct StreamEntry {
  std::uint32_t viewId = 0;
  NetValues values;
  std::uint64_t present = kAllPresent;
  std::uint32_t total = 0;

  bool Complete() const { return present == kAllPresent; }
  template <class S>
  bool Serialize(S& s) {
    if (!VarU32(s, viewId)) return false;
    // total and the partial flag in one number; the mask follows for a partial entry.
    std::uint32_t head =
        ((Complete() ? static_cast<std::uint32_t>(values.size()) : total) << 1) | (Complete() ? 0u : 1u);
    if (!VarU32(s, head)) return false;
    const std::uint32_t n = head >> 1;
    if (n > kMaxValues) return false;
    std::uint32_t count = n;
    if ((head & 1) != 0) {
      if (!s.Var(present) || (n < 64 && (present >> n) != 0)) return false;
      total = n;
      count = static_cast<std::uint32_t>(std::popcount(present));
    } else {
      present = kAllPresent;
      total = n;
    }
    if constexpr (S::kReading) {
      if (count > s.Remaining()) return false;
      values.resize(count);
    } else if (values.size() != count) {
      return false;
    }
    for (auto& v : values) {
      if (!SerializeValue(s, v)) return false;
    }
    return true;
  }
};

// The state streams one client writes in one send tick, for all the views it controls.
// Numbers are varints: a stream message is small and there are many of them.
struct Streams {
  static constexpr Kind kKind = Kind::Streams;
  std::int32_t sender = 0;
  std::uint32_t epoch = 0;
  std::uint32_t sequence = 0;  // grows per sender; readers drop what is older than the last
  std::vector<StreamEntry> entries;
  template <class S>
  bool Serialize(S& s) {
    auto number = static_cast<std::uint32_t>(sender);
    if (!VarU32(s, number)) return false;
    sender = static_cast<std::int32_t>(number);
    return VarU32(s, epoch) && VarU32(s, sequence) &&
           SerializeList(s, entries, kMaxStreamEntries, [](S& st, StreamEntry& e) { return e.Serialize(st); });
  }
};

struct AuthOk {
  static constexpr Kind kKind = Kind::AuthOk;
  std::string userId;
  NetProperties data;
  std::string nickname;
  // What takes this session's seat back after a lost link (Resume); a secret of the
  // session, never the login token. Empty from a server that keeps no seats.
  std::string resumeSecret;
  template <class S>
  bool Serialize(S& s) {
    return s.Str(userId, kMaxName) && SerializeProps(s, data) && s.Str(nickname, kMaxNickname) &&
           s.Str(resumeSecret, kResumeSecretBytes);
  }
};

struct AuthFailed {
  static constexpr Kind kKind = Kind::AuthFailed;
  std::string message;
  template <class S>
  bool Serialize(S& s) {
    return s.Str(message, kMaxText);
  }
};

enum class Operation : std::uint8_t { CreateRoom = 1, JoinRandom = 2, JoinRoom = 3 };

struct OperationFailed {
  static constexpr Kind kKind = Kind::OperationFailed;
  std::uint8_t operation = 0;
  std::int32_t code = 0;
  std::string message;
  template <class S>
  bool Serialize(S& s) {
    return s.U8(operation) && s.I32(code) && s.Str(message, kMaxText);
  }
};

// The room asked for lives on another server of the cluster: the client connects to
// `address` (HOST:PORT), logs in there with `token` (Hello, authType 2) instead of its
// account, and asks to join `room`; `operation` is the one this answers, so a failed join
// there is reported as a failure of it. The token is sealed with the cluster's key and
// short-lived: only the servers of the cluster can read or make one.
struct Redirect {
  static constexpr Kind kKind = Kind::Redirect;
  std::uint8_t operation = 0;
  std::string address;
  std::string room;
  std::string token;
  template <class S>
  bool Serialize(S& s) {
    return s.U8(operation) && s.Str(address, kMaxName) && s.Str(room, kMaxName) && s.Str(token, kMaxText);
  }
};

struct PlayerEntry {
  std::int32_t number = 0;
  std::string nickname;
};

struct ViewOwner {
  std::uint32_t viewId = 0;
  std::int32_t owner = 0;
};

struct Joined {
  static constexpr Kind kKind = Kind::Joined;
  std::string room;
  std::int32_t localNumber = 0;
  std::int32_t master = 0;
  std::uint8_t maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  NetProperties props;
  std::vector<std::string> lobbyProps;
  std::vector<PlayerEntry> players;
  std::string scene;
  std::uint32_t epoch = 0;
  // Scene-placed views that a player controls at the moment of joining.
  std::vector<ViewOwner> sceneOwners;
  template <class S>
  bool Serialize(S& s) {
    return s.Str(room, kMaxName) && s.I32(localNumber) && s.I32(master) && s.U8(maxPlayers) && s.Bool(isOpen) &&
           s.Bool(isVisible) && SerializeProps(s, props) && SerializeNames(s, lobbyProps) &&
           SerializeList(s, players, kMaxPlayersOnWire,
                         [](S& st, PlayerEntry& p) { return st.I32(p.number) && st.Str(p.nickname, kMaxNickname); }) &&
           s.Str(scene, kMaxName) && s.U32(epoch) &&
           SerializeList(s, sceneOwners, kMaxListedViews,
                         [](S& st, ViewOwner& v) { return st.U32(v.viewId) && st.I32(v.owner); });
  }
};

struct Left {
  static constexpr Kind kKind = Kind::Left;
  template <class S>
  bool Serialize(S&) {
    return true;
  }
};

struct PlayerJoined {
  static constexpr Kind kKind = Kind::PlayerJoined;
  std::int32_t number = 0;
  std::string nickname;
  template <class S>
  bool Serialize(S& s) {
    return s.I32(number) && s.Str(nickname, kMaxNickname);
  }
};

struct PlayerLeft {
  static constexpr Kind kKind = Kind::PlayerLeft;
  std::int32_t number = 0;
  std::int32_t master = 0;  // the master after the departure
  template <class S>
  bool Serialize(S& s) {
    return s.I32(number) && s.I32(master);
  }
};

struct RoomProps {
  static constexpr Kind kKind = Kind::RoomProps;
  std::int32_t sender = 0;
  NetProperties changed;
  bool isOpen = true;
  bool isVisible = true;
  template <class S>
  bool Serialize(S& s) {
    return s.I32(sender) && SerializeProps(s, changed) && s.Bool(isOpen) && s.Bool(isVisible);
  }
};

struct NicknameChanged {
  static constexpr Kind kKind = Kind::NicknameChanged;
  std::int32_t number = 0;
  std::string nickname;
  template <class S>
  bool Serialize(S& s) {
    return s.I32(number) && s.Str(nickname, kMaxNickname);
  }
};

struct Pong {
  static constexpr Kind kKind = Kind::Pong;
  std::uint32_t token = 0;
  template <class S>
  bool Serialize(S& s) {
    return s.U32(token);
  }
};

// Tells a client that the server refused what it sent, and why: a kept call or creation
// over the room's allowance, a property change the room cannot hold. `refusedKind` is
// the kind of the refused message, 0 for the connection itself: then `reason` is a
// CloseReason (CloseReason.h), `message` its detail, and the connection closes after it.
struct Refused {
  static constexpr Kind kKind = Kind::Refused;
  std::uint8_t refusedKind = 0;
  std::uint8_t reason = 0;
  std::uint32_t viewId = 0;  // the object it was about, if any
  std::string message;
  template <class S>
  bool Serialize(S& s) {
    return s.U8(refusedKind) && s.U8(reason) && s.U32(viewId) && s.Str(message, kMaxText);
  }
};

// The answer to Resume: the seat is this connection's again. What the room sent while the
// link was down follows, in the order it was sent; `master` is the master as it was right
// after the link was lost (those messages move it on). The old secret is spent.
struct Resumed {
  static constexpr Kind kKind = Kind::Resumed;
  std::string userId;
  std::string room;
  std::int32_t localNumber = 0;
  std::int32_t master = 0;
  std::string resumeSecret;
  // Messages that follow before the room is up to date.
  std::uint32_t missed = 0;
  template <class S>
  bool Serialize(S& s) {
    return s.Str(userId, kMaxName) && s.Str(room, kMaxName) && s.I32(localNumber) && s.I32(master) &&
           s.Str(resumeSecret, kResumeSecretBytes) && s.U32(missed);
  }
};

// A player's link went down (its seat and its objects are kept for a grace) or came back.
// `master`: the master after the change (a player whose link is down is never master
// while another is there).
struct PlayerAway {
  static constexpr Kind kKind = Kind::PlayerAway;
  std::int32_t number = 0;
  bool away = false;
  std::int32_t master = 0;
  template <class S>
  bool Serialize(S& s) {
    return s.I32(number) && s.Bool(away) && s.I32(master);
  }
};

}  // namespace gb::wire
