#pragma once
// NetClient: the room service as one client sees it. One per gb::Client, made on first
// use with client.Get<NetClient>(); its frame hooks run the network in the client's frame:
// before the updates it receives and dispatches (callbacks, creations, remote calls and
// state streams, on the main thread in arrival order), after the frame it writes the
// state streams that are due and sends.
//
// The road: SetAuthValues / SetNickName, then ConnectUsingSettings(version) →
// customAuthenticationResponse → connectedToMaster → JoinRandomRoom or CreateRoom →
// joinedRoom (or joinRandomFailed / createRoomFailed) → ... → LeaveRoom → leftRoom →
// connectedToMaster again. A lost connection raises disconnected from any state (in
// a room only once taking the link back failed, see below). In a
// cluster, the room asked for may live on another server: the client is sent there with
// a connect token and carries on there unseen by the game (joinedRoom, or the failure of
// the operation it asked for).
//
// A lost link in a room: the server keeps this client's seat, character and objects for a
// grace (ResumeGrace, 20 s) and shows it away to the others. Meanwhile this client stays in
// the room (InRoom, its scene and objects as they were; Reconnecting() is true), holds what
// it sends reliably, and connects again every second with the resume secret of its session.
// Back in its seat it receives, in order, what the room sent it while it was away, then its
// held messages leave. A seat not taken back in the grace ends as disconnected(LinkLost),
// with LastDisconnect().detail saying why.
//
// Room objects: a view with owner 0 belongs to the room and is controlled by the current
// master. Objects placed by scene builders carry a NetworkView with a fixed sceneViewId,
// the same on every client. While such a scene object belongs to the room, its calls to
// other clients are the master's announcements: the server refuses them from anyone else,
// who may still call the master there. Only the master keeps or gives such an object away,
// and the server stamps every call with whether its sender was master then (kept calls
// keep the stamp), which the receivers of announcements check. While this client is in no
// room every view is its own and remote calls only run here.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/Event.h"
#include "common/MathTypes.h"
#include "platform/net/DisconnectReport.h"
#include "platform/net/NetRoom.h"
#include "platform/net/NetTypes.h"
#include "platform/net/PeerLogThrottle.h"
#include "platform/net/Transport.h"
#include "platform/net/wire/Codec.h"

namespace gb {

class Client;
class GameObject;
class NetworkView;
class Scene;
class LoopbackNetwork;

class NetClient {
 public:
  explicit NetClient(Client& client);
  ~NetClient();
  NetClient(const NetClient&) = delete;
  NetClient& operator=(const NetClient&) = delete;

  // --- settings
  // Where ConnectUsingSettings connects: a transport factory, an ENet server address, or
  // an in-process loopback network.
  void SetTransportFactory(TransportFactory factory) { transportFactory_ = std::move(factory); }
  void UseServer(const std::string& host, std::uint16_t port);
  void UseLoopback(LoopbackNetwork& network);
  // A server key other than the one kept for the address replaces it instead of being
  // refused (the player's --trust-new-key). Set before connecting.
  void SetTrustNewKey(bool on) { trustNewKey_ = on; }
  void SetAuthValues(AuthValues values) { authValues_ = std::move(values); }
  const AuthValues& GetAuthValues() const { return authValues_; }
  // The player name others see; sent to the room when it changes there.
  void SetNickName(std::string nickname);
  const std::string& NickName() const { return nickname_; }
  // When on, the room's scene (the master's) is loaded here whenever it changes.
  void SetAutomaticallySyncScene(bool on) { autoSyncScene_ = on; }
  bool AutomaticallySyncScene() const { return autoSyncScene_; }
  // The lobby is not modelled: matchmaking works straight from the master server.
  void SetAutoJoinLobby(bool on) { autoJoinLobby_ = on; }
  bool AutoJoinLobby() const { return autoJoinLobby_; }
  // State streams written per second (default 20).
  void SetSendRate(int per_second);
  int SendRate() const { return sendRate_; }

  // --- connection
  bool ConnectUsingSettings(const std::string& game_version);
  void Disconnect();
  NetState State() const { return state_; }
  // Logged in: on the master server or in a room.
  bool IsConnected() const;
  bool IsConnectedAndReady() const { return state_ == NetState::ConnectedToMaster || state_ == NetState::Joined; }
  const std::string& GameVersion() const { return gameVersion_; }
  // Why the last connection ended (or the last connect failed), for the screen and the
  // log; complete when `disconnected` is raised.
  const DisconnectReport& LastDisconnect() const { return lastDisconnect_; }
  // Where ConnectUsingSettings goes, in words ("127.0.0.1:7350"; empty before the first).
  const std::string& Address() const { return address_; }
  const std::string& UserId() const { return userId_; }

  // --- a lost link
  // Between a lost link in a room and the seat taken back, or given up.
  bool Reconnecting() const { return link_ != Link::Up; }
  // How long this client tries to take its seat back (the server's grace is as long, counted
  // from when it notices, so it lasts a little longer).
  void SetResumeGrace(double seconds) { resumeGrace_ = seconds; }
  double ResumeGrace() const { return resumeGrace_; }
  // A test of the above: cuts the link now, as a lost connection does (the server is not
  // told), and waits `seconds` before the first try to take the seat back. Only in a room.
  bool DropLink(double seconds);
  // Whether another player of the room has lost its link and may come back.
  bool IsAway(int number) const { return awayPlayers_.count(number) != 0; }

  // --- matchmaking
  // An empty name lets the server choose a unique one.
  bool CreateRoom(const std::string& name, const RoomOptions& options);
  // expected_max_players 0 matches any.
  bool JoinRandomRoom(const NetProperties& expected_properties, int expected_max_players);
  // Joins the named room (invisible rooms too); joinRoomFailed when it cannot.
  bool JoinRoom(const std::string& name);
  bool LeaveRoom();
  bool InRoom() const { return state_ == NetState::Joined; }
  NetRoom* CurrentRoom() { return InRoom() ? &room_ : nullptr; }
  const NetRoom* CurrentRoom() const { return InRoom() ? &room_ : nullptr; }

  // --- players (empty outside a room)
  bool IsMasterClient() const { return InRoom() && room_.master_ == localNumber_; }
  // Number of this client in the room; -1 outside a room.
  int LocalNumber() const { return InRoom() ? localNumber_ : -1; }
  NetPlayer LocalPlayer() const;
  const NetPlayer* MasterClient() const;
  const NetPlayer* FindPlayer(int number) const;
  // Sorted by player number.
  std::vector<NetPlayer> PlayerList() const;
  std::vector<NetPlayer> PlayerListOthers() const;

  // --- scenes
  // In a room, as master: loads `scene` here and for the whole room. Otherwise only here.
  void LoadLevel(const std::string& scene);

  // --- networked objects
  // Made from the prefab on every client of the room. The creation hook (Awake, then
  // OnNetInstantiate) runs here before this returns; calls it makes on the new object
  // reach the others after the creation. Null when the prefab is unknown or the creation
  // cannot be sent (creation data over the message limits).
  GameObject* Instantiate(const std::string& prefab, const Vec3& position, const Quat& rotation, int group = 0,
                          const NetValues& data = {});
  // Owned by the room; master only (null and a warning otherwise).
  GameObject* InstantiateRoomObject(const std::string& prefab, const Vec3& position, const Quat& rotation,
                                    int group = 0, const NetValues& data = {});
  // Destroys the object on every client; only its controller may (false otherwise).
  bool Destroy(GameObject* object);
  bool Destroy(NetworkView& view);
  NetworkView* FindView(std::uint32_t view_id) const;

  // Sends whatever has been queued now instead of after the frame.
  void SendAllOutgoingCommands();

  // --- callbacks (raised on the main thread, inside the client's frame)
  Event<> connected;  // the transport is up; authentication follows
  Event<const AuthResponse&> customAuthenticationResponse;
  Event<const std::string&> customAuthenticationFailed;
  Event<> connectedToMaster;
  Event<DisconnectCause> disconnected;
  Event<int, const std::string&> createRoomFailed;
  Event<int, const std::string&> joinRandomFailed;
  Event<int, const std::string&> joinRoomFailed;
  Event<> createdRoom;
  Event<> joinedRoom;
  Event<> leftRoom;
  Event<const NetPlayer&> playerEnteredRoom;
  Event<const NetPlayer&> playerLeftRoom;
  Event<const NetPlayer&> masterClientSwitched;
  // This client's link dropped in a room / its seat was taken back.
  Event<> reconnecting;
  Event<> reconnected;
  // A player's link dropped (true) or came back (false); it stays in the player list.
  Event<int, bool> playerAwayChanged;
  Event<const NetProperties&> roomPropertiesChanged;
  // The server refused a message of this client (its kind, as wire::Kind, and why): a kept
  // call or creation over the room's allowance, a room property change over the limit.
  Event<int, const std::string&> refused;

  // --- figures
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
  const Stats& GetStats() const { return stats_; }
  // Player number of the sender of the remote call being run now (0 outside a call).
  int CurrentRpcSender() const { return currentRpcSender_; }
  // Logs `line` about a message of player `sender` that this client refused, throttled per
  // sender (PeerLogThrottle), which also counts them all: game code's refusals share the
  // budget and the counts with this client's own (calls it cannot run, unknown prefabs).
  // This client's own lines (sender 0 or below, or its own number) are never held back.
  void WarnAboutPeer(int sender, std::string_view line);
  const PeerLogThrottle& PeerLog() const { return peerLog_; }
  // Round trip of the last Ping/Pong in seconds of this client's game time; none yet.
  std::optional<double> LastRoundTrip() const { return lastRoundTrip_; }
  void Ping();

  // --- used by NetworkView
  void RegisterView(NetworkView& view);
  void UnregisterView(NetworkView& view);
  void SendRpc(NetworkView& view, const std::string& name, RpcTarget target, NetValues args);
  bool TransferOwnership(NetworkView& view, int new_owner);
  bool CanControl(const NetworkView& view) const;
  void SendRoomProps(const NetProperties& changed, std::optional<bool> open, std::optional<bool> visible);

  // Messages queued for decoding but not yet dispatched (while a room scene loads).
  std::size_t PendingIncoming() const { return incoming_.size(); }

 private:
  // Hands the message to the transport, in the order of the calls (false: not sent).
  template <class M>
  bool Send(const M& message, wire::Channel channel = wire::Channel::Reliable);
  void OnBeforeUpdate();
  void OnAfterFrame();
  void Receive();
  bool Accept(std::span<const std::uint8_t> packet);
  void Dispatch();
  bool DispatchOne(const wire::Decoded& decoded);
  void HandleTransportConnected();
  void HandleTransportDisconnected(const TransportEvent& e);
  void Handle(const wire::AuthOk& m);
  void Handle(const wire::AuthFailed& m);
  void Handle(const wire::OperationFailed& m);
  void Handle(const wire::Joined& m);
  void Handle(const wire::Left& m);
  void Handle(const wire::PlayerJoined& m);
  void Handle(const wire::PlayerLeft& m);
  void Handle(const wire::RoomProps& m);
  void Handle(const wire::NicknameChanged& m);
  void Handle(const wire::Pong& m);
  void Handle(const wire::Refused& m);
  void Handle(const wire::Redirect& m);
  std::unique_ptr<ClientTransport> MakeServerTransport(const std::string& host, std::uint16_t port);
  void Handle(const wire::Resumed& m);
  void Handle(const wire::PlayerAway& m);
  bool Handle(const wire::LoadScene& m);
  void Handle(const wire::Instantiate& m);
  void Handle(const wire::Destroy& m);
  void Handle(const wire::Ownership& m);
  void Handle(const wire::Rpc& m);
  void Handle(const wire::Streams& m);
  void RunRpc(NetworkView& view, const std::string& name, const NetValues& args, int sender, bool from_master,
              double relay_time = -1.0);
  // What player and room creations share; the caller sets owner and sender.
  static wire::Instantiate CreationMessage(const std::string& prefab, const Vec3& position, const Quat& rotation,
                                           int group, const NetValues& data);
  GameObject* CreateAndSend(wire::Instantiate& m);
  GameObject* CreateNetworked(const wire::Instantiate& m, bool local);
  void WriteStreams();
  // What this client last sent of one view's stream.
  struct SentState {
    NetValues last;
    NetValues pending;              // being sent now
    std::vector<std::uint8_t> age;  // sends since each value last changed
    int sinceComplete = 0;
    std::uint32_t ticks = 0;
  };
  static constexpr int kRepeatChanges = 3;
  static constexpr int kCompleteEvery = 10;
  static wire::StreamEntry ChangedSince(SentState& sent, NetValues values, std::uint32_t view_id);
  static void Remember(SentState& sent, const wire::StreamEntry& entry);
  void LeaveRoomLocally();
  void DestroyNetworkedObjects();
  void RequestRoomScene(const std::string& scene, std::uint32_t epoch);
  void CheckSceneLoaded();
  std::uint32_t SendEpoch();
  bool CheckInRoom(const char* what) const;
  std::uint32_t NextViewId();
  void CloseTransport(DisconnectCause cause, std::string detail = {});
  // A lost link in a room: whether to try to take the seat back, and the tries.
  bool MayResume(std::uint32_t close_reason) const;
  void BeginReconnect();
  void TickReconnect();
  void GiveUp(std::string reason);
  // Sends the encoded message now, or holds it while the link is down (reliable only).
  bool SendEncoded(wire::Kind kind, wire::Channel channel);

  Client& client_;
  TransportFactory transportFactory_;
  std::unique_ptr<ClientTransport> transport_;
  AuthValues authValues_;
  std::string nickname_;
  std::string gameVersion_;
  std::string userId_;
  bool autoSyncScene_ = false;
  bool autoJoinLobby_ = false;
  int sendRate_ = 20;
  double sendAccumulator_ = 0.0;
  NetState state_ = NetState::Disconnected;
  bool disconnectRequested_ = false;
  bool authFailed_ = false;
  std::string authFailure_;
  // The server's last word before a close (Refused of kind 0), if it said one.
  std::optional<wire::CloseReason> closeReason_;
  std::string closeDetail_;
  std::string address_;
  double connectStartedAt_ = 0.0;
  DisconnectReport lastDisconnect_;
  // A server of a cluster sent this client to another for a room: while set, the new
  // connection logs in with the token and joins the room, raising no second login or
  // connectedToMaster; a failed join there is a failure of the operation it answered.
  std::optional<wire::Redirect> redirect_;
  bool trustNewKey_ = false;

  enum class Link { Up, Waiting, Connecting };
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
  std::set<int> awayPlayers_;

  NetRoom room_;
  int localNumber_ = 0;
  bool createdRoom_ = false;
  // Scene loads of the room are numbered; messages carry the number of their scene.
  static constexpr std::uint32_t kNoEpoch = 0xffffffffu;
  std::uint32_t roomEpoch_ = 0;
  std::uint32_t loadedEpoch_ = kNoEpoch;
  std::optional<std::uint32_t> awaitingEpoch_;
  std::map<std::uint32_t, int> sceneOwners_;

  std::map<std::uint32_t, NetworkView*> views_;
  std::uint32_t nextViewSequence_ = 1;
  std::uint32_t streamSequence_ = 0;
  std::map<int, std::uint32_t> lastStreamSequence_;
  std::map<std::uint32_t, SentState> sent_;
  // What this client knows of each other view's stream (streams carry only changes).
  std::map<std::uint32_t, NetValues> heard_;
  // Views whose stream the wire refused (logged once until it is sendable again).
  std::set<std::uint32_t> unsendableViews_;
  int currentRpcSender_ = 0;
  PeerLogThrottle peerLog_;

  std::vector<TransportEvent> events_;
  std::deque<wire::Decoded> incoming_;
  std::vector<std::span<const std::uint8_t>> bundleParts_;
  std::vector<std::uint8_t> sendBuffer_;
  Stats stats_;
  std::uint32_t pingToken_ = 0;
  double pingSentAt_ = 0.0;
  std::optional<double> lastRoundTrip_;
  int beforeHook_ = 0;
  int afterHook_ = 0;
};

}  // namespace gb
