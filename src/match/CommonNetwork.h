#pragma once
// CommonNetwork: the two matchmaking requests, the same after login and after a match:
// join any open room of this game version and room group with a free place, or create one.
//
// The room group keeps runs apart on one server: a client with a group meets only clients
// of the same group (`gasbound match --room NAME`), and a client without one (every player)
// meets only clients without one. It is a listed room property, "group", matched exactly.
#include <string>

#include "platform/net/NetTypes.h"

namespace gb {

class Client;
class NetClient;

class CommonNetwork {
 public:
  // The room group of a client, per client ("" for every player); set before login.
  struct Group {
    std::string name;
  };
  static std::string& GroupOf(Client& client);

  // 20 players, "ver" = the game version and "group" (both listed, so random joins can
  // filter on them), the room plug-in that gives the room its dungeon seed.
  static RoomOptions GameRoomOptions(const std::string& group = {});
  static bool CreateRoom(NetClient& net, const std::string& group = {});
  static bool JoinRandomRoom(NetClient& net, const std::string& group = {});
};

}  // namespace gb
