/*
 * Decides whether a listed room suits a random join. Property values are compared as text, which
 * PropertyText makes and Matches looks up under each expected key.
 */
#include "server/Cluster.h"

#include <fmt/format.h>

namespace gb::server {

// The prefix keeps types apart: the integer 1 gives "i:1", the string "1" gives "s:1". The case
// numbers follow the order of NetValue's alternatives, so the two have to change together.
std::string PropertyText(const NetValue& value) {
  switch (value.index()) {
    case 0: return fmt::format("i:{}", std::get<0>(value));
    case 1: return fmt::format("f:{}", std::get<1>(value));
    case 2: return std::get<2>(value) ? "b:1" : "b:0";
    case 3: {
      const auto& v = std::get<3>(value);
      return fmt::format("v:{},{},{}", v.x, v.y, v.z);
    }
    case 4: {
      const auto& q = std::get<4>(value);
      return fmt::format("q:{},{},{},{}", q.w, q.x, q.y, q.z);
    }
    default: return "s:" + std::get<5>(value);
  }
}

bool Matches(const RoomSummary& room, const RoomQuery& query) {
  if (!room.isOpen || !room.isVisible || room.players >= room.maxPlayers) return false;
  if (room.gameVersion != query.gameVersion) return false;
  if (query.expectedMaxPlayers != 0 && room.maxPlayers != query.expectedMaxPlayers) return false;
  for (const auto& [key, text] : query.expected) {
    auto it = room.listed.find(key);
    if (it == room.listed.end() || it->second != text) return false;
  }
  return true;
}

}  // namespace gb::server
