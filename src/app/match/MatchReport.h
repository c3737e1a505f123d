#pragma once
// MatchReport: what one headless match leaves behind, as every client saw it, and the
// checks made on it. `gasbound match` prints it as one JSON line (the contract for CI,
// benchmarks and balancing) and a short summary for people.
//
// Agreement: every client must have seen the same deaths, in the same order, and the same
// winner. Two deaths less than `concurrentWindow` seconds apart on both clients that
// disagree about them may come in either order: each was detected on a different client
// and the network brings the other one a moment later, so no order between them exists.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bots/BotTraits.h"

namespace gb::app {

struct MatchDeath {
  double t = 0.0;  // game seconds since the client entered the match
  int killer = 0;
  int dead = 0;
  // "player", "self", "gas", "fall", "removed", "monster"
  static std::string Cause(int killer, int dead);
};

struct MatchClientReport {
  std::string name;
  int player = 0;  // its player number in the match
  BotTraits::Personality personality = BotTraits::Personality::Offensive;
  int skill = 3;
  std::string levelHash;
  std::vector<MatchDeath> deaths;
  int winner = 0;  // the player its client saw win (0: none)
  int rank = 0;    // the rank its own result panel shows
  int kills = 0;
  double bytesUpPerSecond = 0.0;
  double bytesDownPerSecond = 0.0;
  double messagesUpPerSecond = 0.0;
  double messagesDownPerSecond = 0.0;
  // Hits this client refused as implausible in the match (HitPlausibility): none in a match
  // of the game's own clients.
  int refusedHits = 0;
  // Remote calls this client refused, or did not send, because an argument broke the call's
  // declared range (RemoteCallRefusals): none in a match of the game's own clients, so any
  // is a range too tight for honest play. The last reason, for the fault line.
  std::uint64_t refusedCalls = 0;
  std::string refusedCallReason;
  // Its hit-point history in the match: every applied hit and heal (whose character, hit
  // points and armour after it), in the order it applied them, and a digest of the whole.
  std::vector<std::uint64_t> hpHistory;
  std::string HpDigest() const;
  // A link cut in the match (MatchOptions::dropLinkSeconds): how long, whether the client
  // took its seat back (and how often), whether it gave the seat up, and whether it was in
  // its own character at the end.
  double linkCutSeconds = 0.0;
  int resumes = 0;
  bool seatLost = false;
  bool inCharacter = false;
};

struct MatchReport {
  int index = 0;
  int seed = 0;
  int players = 0;
  std::vector<MatchClientReport> clients;
  double gameSeconds = 0.0;
  // Wall seconds from the first frame in which every client was in the match to its end.
  double wallSeconds = 0.0;
  // One client's frame (game logic, physics, its network), in wall milliseconds: the mean,
  // the highest mean over a second of game time, and the slowest single frame.
  double clientFrameMeanMs = 0.0;
  double clientFramePeakMs = 0.0;
  double clientFrameWorstMs = 0.0;
  double concurrentWindow = 0.1;
  // Players in the match the run did not start (another program on the same server): they
  // are in the deaths and may win, and the ranks of the run's own players are not judged.
  int foreignPlayers = 0;
  // Set when the match did not end, or clients did not get into it.
  std::string fault;
  // The player number of the newcomer the runner follows (0: none).
  int newcomer = 0;

  // The deaths and the winner as the first client saw them.
  const std::vector<MatchDeath>& Deaths() const;
  int Winner() const;
  // Player number (as text) → rank by the order of deaths: the first to die is last, the
  // winner first. Each player's own panel must show the same, up to deaths at one moment.
  std::map<std::string, int> Ranks() const;
  // How many other deaths happened within `concurrentWindow` of this player's.
  int ConcurrentDeaths(int dead) const;
  // Seconds from the drop to the first death, and to the last (the match's end as the
  // first client saw it); 0 without deaths.
  double FirstDeathSeconds() const;
  double EndSeconds() const;
  // Whether the gas killed anybody.
  bool GasDecided() const;
  // Seconds from the drop until `player` died, or until the end when it did not.
  double SurvivedSeconds(int player) const;

  // Every client saw the same deaths in the same order (up to concurrent ones), the same
  // winner and the same hit-point history; `why` names the first difference.
  bool Agree(std::string* why = nullptr) const;
  // The place of the first event where `c`'s hit-point history differs from the first
  // client's, or -1 when it does not.
  int HpDifferenceAt(const MatchClientReport& c) const;
  int RefusedHits() const;
  // Exactly one winner, the ranks 1..players each once, and every panel showing its rank.
  bool RanksValid(std::string* why = nullptr) const;
  // The first fault, or "" when the match is sound.
  std::string Fault() const;
  std::uint64_t RefusedCalls() const;

  std::string ToJsonLine() const;
  std::string Summary() const;
};

}  // namespace gb::app
