#pragma once
// NetRooms: NetClient's rooms. Matchmaking (create, join, join random, leave), the room as
// this client knows it (properties, the roster with its numbers and nicknames, the master,
// who is away) and the room's scene: loads are numbered (epochs), every room message
// carries the number of its scene, and what belongs to a scene still being built waits.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/net/NetRoom.h"
#include "platform/net/NetTypes.h"
#include "platform/net/wire/Messages.h"

namespace gb {

class Client;
class NetClient;

class NetRooms {
 public:
  // The scene number of no scene: nothing is sent or taken for it.
  static constexpr std::uint32_t kNoEpoch = 0xffffffffu;

  NetRooms(NetClient& net, Client& client);
  NetRooms(const NetRooms&) = delete;
  NetRooms& operator=(const NetRooms&) = delete;

  void SetAutomaticallySyncScene(bool on) { autoSyncScene_ = on; }
  bool AutomaticallySyncScene() const { return autoSyncScene_; }

  // --- matchmaking
  bool CreateRoom(const std::string& name, const RoomOptions& options);
  bool JoinRandomRoom(const NetProperties& expected_properties, int expected_max_players);
  bool JoinRoom(const std::string& name);
  bool LeaveRoom();
  NetRoom& Room() { return room_; }
  const NetRoom& Room() const { return room_; }
  void SendRoomProps(const NetProperties& changed, std::optional<bool> open, std::optional<bool> visible);

  // --- players (valid in a room)
  // This client's number in the room it is in (0 before one is joined).
  int LocalNumber() const { return localNumber_; }
  int MasterNumber() const { return room_.master_; }
  bool IsAway(int number) const { return awayPlayers_.count(number) != 0; }
  const NetPlayer* FindPlayer(int number) const;

  // --- scenes
  void LoadLevel(const std::string& scene);
  // A room scene asked for is built once the scene manager has no load pending.
  void CheckSceneLoaded();
  bool AwaitingScene() const { return awaitingEpoch_.has_value(); }
  // The number of the scene that what this client sends now belongs to.
  std::uint32_t SendEpoch();
  // Whether a message of scene `epoch` belongs to the scene this client is in.
  bool IsCurrentScene(std::uint32_t epoch) const;

  // --- what the connection asks of the rooms
  // The room is gone here (a close or a leave): its creations go, the scene stays.
  void LeaveLocally();
  // This client's link dropped: the server hands the master role on at once, to the lowest
  // number whose link is up, and this client does not decide for the room meanwhile.
  void HandOnMasterWhileAway();
  // The server named the master (raises masterClientSwitched when it changed).
  void SetMaster(int number);
  // A redirect: the join at the room's server is not this client's creation.
  void ForgetCreation() { createdRoom_ = false; }

  // --- what arrives for the rooms
  void Handle(const wire::OperationFailed& m);
  void Handle(const wire::Joined& m);
  void Handle(const wire::Left& m);
  void Handle(const wire::PlayerJoined& m);
  void Handle(const wire::PlayerLeft& m);
  void Handle(const wire::PlayerAway& m);
  void Handle(const wire::RoomProps& m);
  void Handle(const wire::NicknameChanged& m);
  // False while the scene it asks for is built: what follows waits for it.
  bool Handle(const wire::LoadScene& m);

 private:
  bool InRoom() const;
  bool OnMaster(const char* what) const;
  void RequestRoomScene(const std::string& scene, std::uint32_t epoch);

  NetClient& net_;
  Client& client_;
  bool autoSyncScene_ = false;
  NetRoom room_;
  int localNumber_ = 0;
  bool createdRoom_ = false;
  std::set<int> awayPlayers_;
  // Scene loads of the room are numbered; messages carry the number of their scene.
  std::uint32_t roomEpoch_ = 0;
  std::uint32_t loadedEpoch_ = kNoEpoch;
  std::optional<std::uint32_t> awaitingEpoch_;
};

}  // namespace gb
