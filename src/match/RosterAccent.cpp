/*
 * Picks the list of player numbers an accent is taken from, then has Palette turn list and number
 * into a slot, and the slot into a colour.
 */
#include "match/RosterAccent.h"

#include <algorithm>
#include <vector>

#include "common/Palette.h"
#include "match/GameRoomLogic.h"
#include "platform/engine/Client.h"
#include "platform/net/NetClient.h"

namespace gb {
namespace {

std::vector<int> Numbers(const std::vector<NetPlayer>& players) {
  std::vector<int> out;
  out.reserve(players.size());
  for (const NetPlayer& p : players) out.push_back(p.number);
  return out;
}

}  // namespace

int RosterAccent::SlotOf(Client& client, int player_number) {
  std::vector<int> roster = Numbers(GameRoomLogic::Shared(client).preparedPlayers);
  if (std::find(roster.begin(), roster.end(), player_number) == roster.end()) {
    // The room's list replaces the roster whole, nothing is merged; with no NetClient the roster
    // stays, and AccentSlot gets a number it does not hold.
    if (NetClient* net = client.Find<NetClient>()) roster = Numbers(net->PlayerList());
  }
  return Palette::AccentSlot(roster, player_number);
}

Vec4 RosterAccent::ColourOf(Client& client, int player_number) {
  return Palette::Accent(SlotOf(client, player_number));
}

}  // namespace gb
