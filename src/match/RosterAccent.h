#pragma once
// RosterAccent: a player's accent (Palette::Accent) on this client, by its place in the
// match's roster (GameRoomLogic's preparedPlayers), so every client of the match agrees.
// Before a roster is taken (the prepare room), or for a player the roster does not hold,
// the room's current player list stands in for it.
#include "common/MathTypes.h"

namespace gb {

class Client;

struct RosterAccent {
  static int SlotOf(Client& client, int player_number);
  static Vec4 ColourOf(Client& client, int player_number);
};

}  // namespace gb
