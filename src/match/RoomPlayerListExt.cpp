/*
 * Walks the list from the front and returns a copy of the matching player.
 */
#include "match/RoomPlayerListExt.h"

namespace gb {

std::optional<NetPlayer> RoomPlayerListExt::FindPlayerWithID(const std::vector<NetPlayer>& player_list, int player_id) {
  for (const NetPlayer& player : player_list) {
    if (player.number == player_id) return player;
  }
  return std::nullopt;
}

}  // namespace gb
