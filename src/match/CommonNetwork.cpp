/*
 * Builds the matchmaking requests from the game version and the client's room group, both for a
 * new room and for joining one.
 */
#include "match/CommonNetwork.h"

#include "common/ConstData.h"
#include "platform/engine/Client.h"
#include "platform/net/NetClient.h"

namespace gb {

namespace {
constexpr const char* kGroupKey = "group";
}  // namespace

std::string& CommonNetwork::GroupOf(Client& client) { return client.Get<Group>().name; }

RoomOptions CommonNetwork::GameRoomOptions(const std::string& group) {
  RoomOptions options;
  options.maxPlayers = ConstData::MaxPlayer;
  options.customRoomProperties["ver"] = std::string(ConstData::Version);
  options.customRoomProperties[kGroupKey] = group;
  options.customRoomPropertiesForLobby = {"ver", kGroupKey};
  options.plugins = {ConstData::GameRoomPluginName};
  return options;
}

bool CommonNetwork::CreateRoom(NetClient& net, const std::string& group) {
  return net.CreateRoom("", GameRoomOptions(group));
}

bool CommonNetwork::JoinRandomRoom(NetClient& net, const std::string& group) {
  // These keys and string values must match those GameRoomOptions sets and lists; a key changed in
  // one place alone would make new rooms unfindable by this request.
  return net.JoinRandomRoom(NetProperties{{"ver", std::string(ConstData::Version)}, {kGroupKey, group}},
                            ConstData::MaxPlayer);
}

}  // namespace gb
