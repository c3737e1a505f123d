#include "platform/net/NetRooms.h"

#include <algorithm>

#include "common/Log.h"
#include "common/Printable.h"
#include "platform/engine/Client.h"
#include "platform/net/NetClient.h"

namespace gb {

NetRooms::NetRooms(NetClient& net, Client& client) : net_(net), client_(client), room_(net) {}

bool NetRooms::InRoom() const { return net_.InRoom(); }

bool NetRooms::OnMaster(const char* what) const {
  if (net_.State() == NetState::ConnectedToMaster) return true;
  log::Warning("{} ignored: not on the master server", what);
  return false;
}

// ---------------------------------------------------------------- matchmaking

bool NetRooms::CreateRoom(const std::string& name, const RoomOptions& options) {
  if (!OnMaster("CreateRoom")) return false;
  wire::CreateRoom m;
  m.name = name;
  m.maxPlayers = static_cast<std::uint8_t>(std::clamp(options.maxPlayers, 0, 255));
  m.isOpen = options.isOpen;
  m.isVisible = options.isVisible;
  m.props = options.customRoomProperties;
  m.lobbyProps = options.customRoomPropertiesForLobby;
  m.plugins = options.plugins;
  net_.Connection().SetState(NetState::Joining);
  createdRoom_ = true;
  net_.Connection().Send(m);
  return true;
}

bool NetRooms::JoinRandomRoom(const NetProperties& expected_properties, int expected_max_players) {
  if (!OnMaster("JoinRandomRoom")) return false;
  wire::JoinRandom m;
  m.expected = expected_properties;
  m.expectedMaxPlayers = static_cast<std::uint8_t>(std::clamp(expected_max_players, 0, 255));
  net_.Connection().SetState(NetState::Joining);
  createdRoom_ = false;
  net_.Connection().Send(m);
  return true;
}

bool NetRooms::JoinRoom(const std::string& name) {
  if (!OnMaster("JoinRoom")) return false;
  net_.Connection().SetState(NetState::Joining);
  createdRoom_ = false;
  net_.Connection().Send(wire::JoinRoom{name});
  return true;
}

bool NetRooms::LeaveRoom() {
  if (!InRoom()) return false;
  net_.Connection().Send(wire::LeaveRoom{});
  net_.Connection().SetState(NetState::Leaving);
  return true;
}

void NetRooms::SendRoomProps(const NetProperties& changed, std::optional<bool> open, std::optional<bool> visible) {
  wire::SetRoomProps m;
  m.props = changed;
  m.setOpen = open.has_value();
  m.isOpen = open.value_or(true);
  m.setVisible = visible.has_value();
  m.isVisible = visible.value_or(true);
  net_.Connection().Send(m);
}

void NetRooms::Handle(const wire::OperationFailed& m) {
  NetConnection& connection = net_.Connection();
  if (connection.State() == NetState::Joining) connection.SetState(NetState::ConnectedToMaster);
  if (const auto asked = connection.RedirectedOperation()) {
    // The join at the room's server answers the operation asked of the front door.
    connection.ForgetRedirect();
    if (m.operation != *asked) return Handle(wire::OperationFailed{*asked, m.code, m.message});
  }
  if (m.operation == static_cast<std::uint8_t>(wire::Operation::CreateRoom)) {
    net_.createRoomFailed.Raise(m.code, m.message);
  } else if (m.operation == static_cast<std::uint8_t>(wire::Operation::JoinRoom)) {
    net_.joinRoomFailed.Raise(m.code, m.message);
  } else {
    net_.joinRandomFailed.Raise(m.code, m.message);
  }
}

void NetRooms::Handle(const wire::Joined& m) {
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
  // Views that are already in the scene belong to this room from now on.
  net_.Views().EnterRoom(m.sceneOwners);
  roomEpoch_ = m.epoch;
  net_.Connection().SetState(NetState::Joined);
  net_.Connection().ForgetRedirect();
  net_.Connection().RememberSeat();
  // A room scene to load comes after the callbacks, so a load they ask for does not win
  // over it; until it is built, what they send belongs to the scene it replaces. Without
  // one, this scene is the room's from now on: the callbacks' messages (the player's own
  // object, typically) carry its number.
  const bool syncScene = autoSyncScene_ && !m.scene.empty();
  if (!syncScene) loadedEpoch_ = m.epoch;
  if (createdRoom_) net_.createdRoom.Raise();
  net_.joinedRoom.Raise();
  if (syncScene && InRoom()) RequestRoomScene(m.scene, m.epoch);
}

void NetRooms::Handle(const wire::Left&) {
  LeaveLocally();
  net_.Connection().SetState(NetState::ConnectedToMaster);
  net_.leftRoom.Raise();
  if (net_.State() == NetState::ConnectedToMaster) net_.connectedToMaster.Raise();
}

void NetRooms::LeaveLocally() {
  net_.Connection().ForgetSeat();
  net_.Views().DestroyCreated();
  awayPlayers_.clear();
  net_.ResetPeerLog();
  room_ = NetRoom(net_);
  localNumber_ = 0;
  awaitingEpoch_.reset();
  loadedEpoch_ = kNoEpoch;
  net_.Views().LeaveRoom();
}

// ---------------------------------------------------------------- players

const NetPlayer* NetRooms::FindPlayer(int number) const {
  auto it = room_.players_.find(number);
  return it == room_.players_.end() ? nullptr : &it->second;
}

void NetRooms::SetMaster(int number) {
  if (number == room_.master_) return;
  room_.master_ = number;
  if (const NetPlayer* master = FindPlayer(number)) net_.masterClientSwitched.Raise(*master);
}

void NetRooms::HandOnMasterWhileAway() {
  if (room_.master_ != localNumber_) return;
  for (const auto& [number, player] : room_.players_) {
    if (number == localNumber_ || IsAway(number)) continue;
    room_.master_ = number;
    net_.masterClientSwitched.Raise(player);
    break;
  }
}

void NetRooms::Handle(const wire::PlayerJoined& m) {
  if (!InRoom()) return;
  NetPlayer player{m.number, m.nickname, false};
  room_.players_[m.number] = player;
  // The newcomer knows none of our states: the next send of each is complete.
  net_.Views().SendCompleteNext();
  net_.playerEnteredRoom.Raise(player);
}

void NetRooms::Handle(const wire::PlayerLeft& m) {
  if (!InRoom()) return;
  auto it = room_.players_.find(m.number);
  if (it == room_.players_.end()) return;
  NetPlayer gone = it->second;
  room_.players_.erase(it);
  awayPlayers_.erase(m.number);
  net_.Views().ForgetSender(m.number);
  SetMaster(m.master);
  net_.playerLeftRoom.Raise(gone);
}

void NetRooms::Handle(const wire::PlayerAway& m) {
  if (!InRoom()) return;
  if (room_.players_.count(m.number) == 0) return;
  // The word that this seat is back comes after all the server sent to take it back.
  if (m.number == localNumber_ && !m.away) net_.Connection().MarkRestartReplayed();
  if (m.number != localNumber_) {
    if (m.away) {
      awayPlayers_.insert(m.number);
    } else {
      awayPlayers_.erase(m.number);
      // It knows none of our states any more; and a player whose process started again
      // numbers its streams from the start.
      net_.Views().SendCompleteNext();
      net_.Views().ForgetSender(m.number);
    }
  }
  SetMaster(m.master);
  if (m.number != localNumber_) net_.playerAwayChanged.Raise(m.number, m.away);
}

void NetRooms::Handle(const wire::RoomProps& m) {
  if (!InRoom()) return;
  for (const auto& [key, value] : m.changed) room_.props_[key] = value;
  room_.isOpen_ = m.isOpen;
  room_.isVisible_ = m.isVisible;
  net_.roomPropertiesChanged.Raise(m.changed);
}

void NetRooms::Handle(const wire::NicknameChanged& m) {
  if (!InRoom()) return;
  auto it = room_.players_.find(m.number);
  if (it != room_.players_.end()) it->second.nickname = m.nickname;
}

// ---------------------------------------------------------------- scenes

void NetRooms::LoadLevel(const std::string& scene) {
  if (!InRoom()) {
    client_.scenes().LoadScene(scene);
    return;
  }
  if (!net_.IsMasterClient()) {
    log::Warning("LoadLevel({}) by a client that is not the master: loaded here only", scene);
    client_.scenes().LoadScene(scene);
    return;
  }
  if (!client_.scenes().Has(scene)) {
    log::Error("Scene not found: {}", scene);
    return;
  }
  net_.Connection().Send(wire::LoadScene{0, scene, roomEpoch_ + 1});
  net_.Connection().EndRestart();
  RequestRoomScene(scene, roomEpoch_ + 1);
}

void NetRooms::RequestRoomScene(const std::string& scene, std::uint32_t epoch) {
  roomEpoch_ = epoch;
  net_.Views().ForgetSceneOwners();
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
void NetRooms::CheckSceneLoaded() {
  if (!awaitingEpoch_ || client_.scenes().PendingLoad().has_value()) return;
  loadedEpoch_ = *awaitingEpoch_;
  awaitingEpoch_.reset();
}

std::uint32_t NetRooms::SendEpoch() {
  CheckSceneLoaded();
  return loadedEpoch_;
}

bool NetRooms::IsCurrentScene(std::uint32_t epoch) const { return InRoom() && epoch == loadedEpoch_; }

bool NetRooms::Handle(const wire::LoadScene& m) {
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
  // After a restart the room was described with its scene, and the load that made it can
  // still follow among what the seat missed: this client has that scene already.
  if (net_.ResumedAfterRestart() && m.epoch <= roomEpoch_) {
    net_.Connection().CountStale();
    return true;
  }
  // A scene the process before never knew: from here this client plays it as any other.
  net_.Connection().EndRestart();
  if (!autoSyncScene_) {
    roomEpoch_ = m.epoch;
    loadedEpoch_ = m.epoch;
    return true;
  }
  RequestRoomScene(m.scene, m.epoch);
  return !awaitingEpoch_;
}

}  // namespace gb
