#pragma once
// MatchNames: the words the HUD uses for the match's players and causes. The roster (the
// prepared players, in roster order) names the players even after they have left the
// room; a player missing from it takes its name from the room's player list. A killer id
// that is no player is named by its cause: "Gas", "Fall", "Monster", "Removed". Weapon
// names come from the weapon table's resource names ("Weapons/GrenadeLauncher" reads
// "Grenade Launcher").
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/NetTypes.h"

namespace gb {

class MatchNames {
 public:
  void SetRoster(std::vector<NetPlayer> roster) { roster_ = std::move(roster); }
  // Names of players outside the roster (the room's list).
  void SetRoomPlayers(std::vector<NetPlayer> players) { roomPlayers_ = std::move(players); }

  // The player's index in the roster, or -1.
  int RosterIndex(int player_number) const;
  std::optional<std::string> PlayerName(int player_number) const;
  // A player's nickname, or the name of a cause of damage; "Unknown" for a player no list
  // knows.
  std::string SourceName(int killer_id) const;
  static bool IsPlayer(int killer_id) { return killer_id > 0; }

  // "Weapons/HandGun" -> "Hand Gun": the part after the last '/', split before capitals.
  static std::string WeaponName(std::string_view resource);

 private:
  std::vector<NetPlayer> roster_;
  std::vector<NetPlayer> roomPlayers_;
};

}  // namespace gb
