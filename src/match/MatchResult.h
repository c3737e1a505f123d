#pragma once
// MatchResult: how the match stands for this client: the local player's kills and rank,
// the names of the dead in the order they fell, and whether this client is leaving the
// match (from then on nothing recounts or shows a panel).
#include <string>
#include <vector>

namespace gb {

struct MatchResult {
  int killed = 0;
  // The local player's rank once it is decided (1: the winner).
  int playerRank = 0;
  std::vector<std::string> deadPlayers;
  bool leavingRoom = false;
};

}  // namespace gb
