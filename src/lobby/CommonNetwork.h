#pragma once
// CommonNetwork: the two matchmaking requests, the same after login and after a match:
// join any open room of this game version with a free place, or create one.
#include "platform/net/NetTypes.h"

namespace gb {

class NetClient;

class CommonNetwork {
 public:
  // 20 players, "ver" = the game version (listed, so random joins can filter on it), the
  // room plug-in that gives the room its dungeon seed.
  static RoomOptions GameRoomOptions();
  static bool CreateRoom(NetClient& net);
  static bool JoinRandomRoom(NetClient& net);
};

}  // namespace gb
