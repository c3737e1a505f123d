/*
 * Builds both matchmaking requests from the same constants: CreateRoom puts "ver" on the room and
 * JoinRandomRoom filters by it, so key and value must stay equal in both or the joins miss these
 * rooms.
 */
#include "lobby/CommonNetwork.h"

#include "common/ConstData.h"
#include "platform/net/NetClient.h"

namespace gb {

RoomOptions CommonNetwork::GameRoomOptions() {
  RoomOptions options;
  options.maxPlayers = ConstData::MaxPlayer;
  options.customRoomProperties["ver"] = std::string(ConstData::Version);
  options.customRoomPropertiesForLobby = {"ver"};
  options.plugins = {ConstData::GameRoomPluginName};
  return options;
}

bool CommonNetwork::CreateRoom(NetClient& net) { return net.CreateRoom("", GameRoomOptions()); }

bool CommonNetwork::JoinRandomRoom(NetClient& net) {
  return net.JoinRandomRoom(NetProperties{{"ver", std::string(ConstData::Version)}}, ConstData::MaxPlayer);
}

}  // namespace gb
