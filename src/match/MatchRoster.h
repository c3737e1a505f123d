#pragma once
// MatchRoster: the match's players as this client counts them: the prepared players in
// roster order, whether each one's character has appeared in this scene, whether it is
// out (killed, gone, or counted out), and the counts the HUD and the end of the match read.
// Copied from the prepared players when the controller wakes: a new snapshot taken
// meanwhile (the next match's) leaves it alone.
#include <vector>

#include "platform/net/NetTypes.h"

namespace gb {

class MatchRoster {
 public:
  struct Entry {
    NetPlayer player;
    bool joined = false;  // its character has appeared in this scene
    bool died = false;    // killed, gone, or counted out
  };

  std::vector<Entry> entries;
  // The room's player numbers at set-up, ascending.
  std::vector<int> playerIDs;
  int joinedCount = 0;
  int liveCount = 0;

  // A new match: the prepared players, none joined yet.
  void Reset(const std::vector<NetPlayer>& prepared);
  Entry* Find(int player_id);
  const Entry* Find(int player_id) const;
  // The player's character appeared: counted once (false when not in the roster or already in).
  bool MarkJoined(int player_id);
  // In the roster and not out.
  bool IsAlive(int player_id) const;
  void SetDied(int player_id);
  // The wait is over: whoever has not appeared is out.
  void CountOutNotJoined();
  int AliveCount(bool exclude_unjoined) const;
  std::vector<NetPlayer> Players() const;
};

}  // namespace gb
