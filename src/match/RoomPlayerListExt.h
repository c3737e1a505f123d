#pragma once
// Lookups on a room's player list.
#include <optional>
#include <vector>

#include "platform/net/NetTypes.h"

namespace gb {

class RoomPlayerListExt {
 public:
  // The first player of the list with that number, or none (also for an empty list).
  static std::optional<NetPlayer> FindPlayerWithID(const std::vector<NetPlayer>& player_list, int player_id);
};

}  // namespace gb
