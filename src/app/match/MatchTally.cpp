/*
 * Adds finished match reports into one row per personality and one per level, plus death counts,
 * and prints them as a single text block. The maps keep rows sorted by key, whatever order the
 * matches came in.
 */
#include "app/match/MatchTally.h"

#include <fmt/format.h>

namespace gb::app {

void MatchTally::Add(const MatchReport& report) {
  ++matches_;
  const int winner = report.Winner();
  for (const MatchClientReport& c : report.clients) {
    // Each client counts once in both tables, so 20 clients add 20 to played in each. Indexing
    // creates a zeroed row when a key first appears.
    for (Count* count : {&byPersonality_[std::string(BotTraits::Name(c.personality))], &bySkill_[c.skill]}) {
      ++count->played;
      if (c.player == winner) ++count->won;
      count->rankSum += c.rank;
    }
  }
  for (const MatchDeath& d : report.Deaths()) ++deathsByCause_[MatchDeath::Cause(d.killer, d.dead)];
}

std::string MatchTally::Summary() const {
  auto line = [](const std::string& label, const Count& c) {
    const double share = c.played > 0 ? 100.0 * c.won / c.played : 0.0;
    const double rank = c.played > 0 ? c.rankSum / c.played : 0.0;
    return fmt::format("  {:<10} {:4} played {:4} won ({:5.1f} %), mean rank {:.1f}\n", label, c.played, c.won, share,
                       rank);
  };
  std::string out = fmt::format("{} matches; wins by personality:\n", matches_);
  for (const auto& [name, c] : byPersonality_) out += line(name, c);
  out += "wins by level:\n";
  for (const auto& [skill, c] : bySkill_) out += line(fmt::format("level {}", skill), c);
  out += "deaths by cause:";
  for (const auto& [cause, n] : deathsByCause_) out += fmt::format(" {} {}", cause, n);
  out += "\n";
  return out;
}

}  // namespace gb::app
