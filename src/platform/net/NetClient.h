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
//
// NetClient is the face game code uses; the work is done by four parts, one a file pair:
// NetConnection (transport, login, a lost link), NetRooms (matchmaking, the roster, room
// properties and scenes), NetViews (networked objects and their state streams) and NetCalls
// (remote calls). NetClient owns them, runs them in the client's frame and hands each
// arriving message to the part it is for.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Event.h"
#include "common/MathTypes.h"
#include "platform/net/DisconnectReport.h"
#include "platform/net/NetCalls.h"
#include "platform/net/NetConnection.h"
#include "platform/net/NetRoom.h"
#include "platform/net/NetRooms.h"
#include "platform/net/NetTypes.h"
#include "platform/net/NetViews.h"
#include "platform/net/PeerLogThrottle.h"
#include "platform/net/Transport.h"
#include "platform/net/wire/Codec.h"

namespace gb {

class Client;
class GameObject;
class NetworkView;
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
  void SetTransportFactory(TransportFactory factory) { connection_.SetTransportFactory(std::move(factory)); }
  void UseServer(const std::string& host, std::uint16_t port) { connection_.UseServer(host, port); }
  void UseLoopback(LoopbackNetwork& network) { connection_.UseLoopback(network); }
  // A server key other than the one kept for the address replaces it instead of being
  // refused (the player's --trust-new-key). Set before connecting.
  void SetTrustNewKey(bool on) { connection_.SetTrustNewKey(on); }
  void SetAuthValues(AuthValues values) { connection_.SetAuthValues(std::move(values)); }
  const AuthValues& GetAuthValues() const { return connection_.GetAuthValues(); }
  // The player name others see; sent to the room when it changes there.
  void SetNickName(std::string nickname) { connection_.SetNickName(std::move(nickname)); }
  const std::string& NickName() const { return connection_.NickName(); }
  // When on, the room's scene (the master's) is loaded here whenever it changes.
  void SetAutomaticallySyncScene(bool on) { rooms_.SetAutomaticallySyncScene(on); }
  bool AutomaticallySyncScene() const { return rooms_.AutomaticallySyncScene(); }
  // The lobby is not modelled: matchmaking works straight from the master server.
  void SetAutoJoinLobby(bool on) { autoJoinLobby_ = on; }
  bool AutoJoinLobby() const { return autoJoinLobby_; }
  // State streams written per second (default 20).
  void SetSendRate(int per_second) { views_.SetSendRate(per_second); }
  int SendRate() const { return views_.SendRate(); }

  // --- connection
  bool ConnectUsingSettings(const std::string& game_version) { return connection_.Connect(game_version); }
  void Disconnect() { connection_.Disconnect(); }
  NetState State() const { return connection_.State(); }
  // Logged in: on the master server or in a room.
  bool IsConnected() const { return connection_.IsConnected(); }
  bool IsConnectedAndReady() const { return State() == NetState::ConnectedToMaster || State() == NetState::Joined; }
  const std::string& GameVersion() const { return connection_.GameVersion(); }
  // Why the last connection ended (or the last connect failed), for the screen and the
  // log; complete when `disconnected` is raised.
  const DisconnectReport& LastDisconnect() const { return connection_.LastDisconnect(); }
  // Where ConnectUsingSettings goes, in words ("127.0.0.1:7350"; empty before the first).
  const std::string& Address() const { return connection_.Address(); }
  const std::string& UserId() const { return connection_.UserId(); }

  // --- a lost link
  // Between a lost link in a room and the seat taken back, or given up.
  bool Reconnecting() const { return connection_.Reconnecting(); }
  // How long this client tries to take its seat back (the server's grace is as long, counted
  // from when it notices, so it lasts a little longer).
  void SetResumeGrace(double seconds) { connection_.SetResumeGrace(seconds); }
  double ResumeGrace() const { return connection_.ResumeGrace(); }
  // A test of the above: cuts the link now, as a lost connection does (the server is not
  // told), and waits `seconds` before the first try to take the seat back. Only in a room.
  bool DropLink(double seconds) { return connection_.DropLink(seconds); }
  // Whether this client keeps a resume record in its profile, so that after its process
  // starts again it takes its seat back (off by default; see NetConnection).
  void SetKeepsResumeRecord(bool on) { connection_.SetKeepsResumeRecord(on); }
  bool KeepsResumeRecord() const { return connection_.KeepsResumeRecord(); }
  // In the room scene this client took back after its process started again (till the
  // room loads another): the scene was described to it as to a joiner, and its own
  // objects there are the ones it made before.
  bool ResumedAfterRestart() const { return connection_.ResumedAfterRestart(); }
  // After such a restart, once all the room kept and all the seat missed has arrived:
  // whatever of its own the process before left in the room is here by then.
  bool RestartReplayed() const { return connection_.RestartReplayed(); }
  // Whether another player of the room has lost its link and may come back.
  bool IsAway(int number) const { return rooms_.IsAway(number); }

  // --- matchmaking
  // An empty name lets the server choose a unique one.
  bool CreateRoom(const std::string& name, const RoomOptions& options) { return rooms_.CreateRoom(name, options); }
  // expected_max_players 0 matches any.
  bool JoinRandomRoom(const NetProperties& expected_properties, int expected_max_players) {
    return rooms_.JoinRandomRoom(expected_properties, expected_max_players);
  }
  // Joins the named room (invisible rooms too); joinRoomFailed when it cannot.
  bool JoinRoom(const std::string& name) { return rooms_.JoinRoom(name); }
  bool LeaveRoom() { return rooms_.LeaveRoom(); }
  bool InRoom() const { return State() == NetState::Joined; }
  NetRoom* CurrentRoom() { return InRoom() ? &rooms_.Room() : nullptr; }
  const NetRoom* CurrentRoom() const { return InRoom() ? &rooms_.Room() : nullptr; }

  // --- players (empty outside a room)
  bool IsMasterClient() const { return InRoom() && rooms_.MasterNumber() == rooms_.LocalNumber(); }
  // Number of this client in the room; -1 outside a room.
  int LocalNumber() const { return InRoom() ? rooms_.LocalNumber() : -1; }
  NetPlayer LocalPlayer() const;
  const NetPlayer* MasterClient() const { return InRoom() ? FindPlayer(rooms_.MasterNumber()) : nullptr; }
  const NetPlayer* FindPlayer(int number) const { return InRoom() ? rooms_.FindPlayer(number) : nullptr; }
  // Sorted by player number.
  std::vector<NetPlayer> PlayerList() const;
  std::vector<NetPlayer> PlayerListOthers() const;

  // --- scenes
  // In a room, as master: loads `scene` here and for the whole room. Otherwise only here.
  void LoadLevel(const std::string& scene) { rooms_.LoadLevel(scene); }

  // --- networked objects
  // Made from the prefab on every client of the room. The creation hook (Awake, then
  // OnNetInstantiate) runs here before this returns; calls it makes on the new object
  // reach the others after the creation. Null when the prefab is unknown or the creation
  // cannot be sent (creation data over the message limits).
  GameObject* Instantiate(const std::string& prefab, const Vec3& position, const Quat& rotation, int group = 0,
                          const NetValues& data = {}) {
    return views_.Instantiate(prefab, position, rotation, group, data);
  }
  // Owned by the room; master only (null and a warning otherwise).
  GameObject* InstantiateRoomObject(const std::string& prefab, const Vec3& position, const Quat& rotation,
                                    int group = 0, const NetValues& data = {}) {
    return views_.InstantiateRoomObject(prefab, position, rotation, group, data);
  }
  // Destroys the object on every client; only its controller may (false otherwise).
  bool Destroy(GameObject* object) { return views_.Destroy(object); }
  bool Destroy(NetworkView& view) { return views_.Destroy(view); }
  NetworkView* FindView(std::uint32_t view_id) const { return views_.FindView(view_id); }

  // Sends whatever has been queued now instead of after the frame.
  void SendAllOutgoingCommands() { connection_.Flush(); }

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
  using Stats = NetConnection::Stats;
  const Stats& GetStats() const { return connection_.GetStats(); }
  // Player number of the sender of the remote call being run now (0 outside a call).
  int CurrentRpcSender() const { return calls_.CurrentSender(); }
  // Logs `line` about a message of player `sender` that this client refused, throttled per
  // sender (PeerLogThrottle), which also counts them all: game code's refusals share the
  // budget and the counts with this client's own (calls it cannot run, unknown prefabs).
  // This client's own lines (sender 0 or below, or its own number) are never held back.
  void WarnAboutPeer(int sender, std::string_view line);
  const PeerLogThrottle& PeerLog() const { return peerLog_; }
  // Round trip of the last Ping/Pong in seconds of this client's game time; none yet.
  std::optional<double> LastRoundTrip() const { return connection_.LastRoundTrip(); }
  void Ping() { connection_.Ping(); }

  // --- used by NetworkView and NetRoom
  void RegisterView(NetworkView& view) { views_.RegisterView(view); }
  void UnregisterView(NetworkView& view) { views_.UnregisterView(view); }
  void SendRpc(NetworkView& view, const std::string& name, RpcTarget target, NetValues args) {
    calls_.Send(view, name, target, std::move(args));
  }
  bool TransferOwnership(NetworkView& view, int new_owner) { return views_.TransferOwnership(view, new_owner); }
  bool CanControl(const NetworkView& view) const { return views_.CanControl(view); }
  void SendRoomProps(const NetProperties& changed, std::optional<bool> open, std::optional<bool> visible) {
    rooms_.SendRoomProps(changed, open, visible);
  }

  // Messages queued for decoding but not yet dispatched (while a room scene loads).
  std::size_t PendingIncoming() const { return connection_.PendingIncoming(); }

  // --- the parts, for each other
  NetConnection& Connection() { return connection_; }
  NetRooms& Rooms() { return rooms_; }
  const NetRooms& Rooms() const { return rooms_; }
  NetViews& Views() { return views_; }
  NetCalls& Calls() { return calls_; }

 private:
  friend class NetConnection;
  friend class NetRooms;

  void OnBeforeUpdate();
  void OnAfterFrame();
  // Hands the queued messages to their parts, in order, until a room scene is to be built.
  void Dispatch();
  bool DispatchOne(const wire::Decoded& decoded);
  void ResetPeerLog();

  Client& client_;
  NetConnection connection_;
  NetRooms rooms_;
  NetViews views_;
  NetCalls calls_;
  bool autoJoinLobby_ = false;
  PeerLogThrottle peerLog_;
  int beforeHook_ = 0;
  int afterHook_ = 0;
};

}  // namespace gb
