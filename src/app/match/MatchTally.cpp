/*
 * Sums up match reports and prints the totals as one block of text. Add folds each report into
 * counters and lists of seconds; Summary derives percentages, means and medians from them and
 * changes nothing, so it may be called between two Adds. The seconds are kept one by one because a
 * median can't be had from a running sum.
 */
#include "app/match/MatchTally.h"

#include <fmt/format.h>

#include <algorithm>

namespace gb::app {
namespace {

// A newcomer who lives this long was not simply run over at the drop.
constexpr double kNewcomerSeconds = 20.0;

// An empty whole gives 0 instead of a division by zero; 3 of 12 gives 25.
double Share(int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }

}  // namespace

// Sorts its own copy, so the caller's list keeps its order. An even count averages the middle two:
// 1, 2, 4, 9 gives 3.
double MatchTally::Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : 0.5 * (values[mid - 1] + values[mid]);
}

void MatchTally::Add(const MatchReport& report) {
  ++matches_;
  const int winner = report.Winner();
  for (const MatchClientReport& c : report.clients) {
    // One client counts once in each table; operator[] starts a new key at zero.
    for (Count* count : {&byPersonality_[std::string(BotTraits::Name(c.personality))], &bySkill_[c.skill]}) {
      ++count->played;
      if (c.player == winner) ++count->won;
      count->rankSum += c.rank;
    }
  }
  for (const MatchDeath& d : report.Deaths()) ++deathsByCause_[MatchDeath::Cause(d.killer, d.dead)];
  if (report.GasDecided()) ++gasMatches_;
  lengths_.push_back(report.gameSeconds);
  // A match without deaths adds no entry, so this median covers only matches that had one.
  if (!report.Deaths().empty()) firstDeaths_.push_back(report.FirstDeathSeconds());
  if (report.newcomer > 0) {
    newcomerLived_.push_back(report.SurvivedSeconds(report.newcomer));
    if (winner == report.newcomer) ++newcomerWins_;
  }
}

std::string MatchTally::Summary() const {
  auto line = [](const std::string& label, const Count& c) {
    const double rank = c.played > 0 ? c.rankSum / c.played : 0.0;
    return fmt::format("  {:<10} {:4} played {:4} won ({:5.1f} %), mean rank {:.1f}\n", label, c.played, c.won,
                       Share(c.won, c.played), rank);
  };
  std::string out = fmt::format("{} matches; wins by personality:\n", matches_);
  for (const auto& [name, c] : byPersonality_) out += line(name, c);
  out += "wins by level:\n";
  for (const auto& [skill, c] : bySkill_) out += line(fmt::format("level {}", skill), c);
  int deaths = 0;
  for (const auto& [cause, n] : deathsByCause_) deaths += n;
  out += "deaths by cause:";
  for (const auto& [cause, n] : deathsByCause_) out += fmt::format(" {} {} ({:.1f} %)", cause, n, Share(n, deaths));
  out += "\n";
  out += fmt::format("median length {:.1f} s, median first death {:.1f} s, a gas death in {} matches ({:.1f} %)\n",
                     Median(lengths_), Median(firstDeaths_), gasMatches_, Share(gasMatches_, matches_));
  if (!newcomerLived_.empty()) {
    const int lived = static_cast<int>(
        std::count_if(newcomerLived_.begin(), newcomerLived_.end(), [](double s) { return s >= kNewcomerSeconds; }));
    // Shares are taken of the matches with a newcomer, which can be fewer than matches_.
    const int n = static_cast<int>(newcomerLived_.size());
    out += fmt::format("newcomer: alive {:.0f} s in {} of {} matches ({:.1f} %), median {:.1f} s, won {} ({:.1f} %)\n",
                       kNewcomerSeconds, lived, n, Share(lived, n), Median(newcomerLived_), newcomerWins_,
                       Share(newcomerWins_, n));
  }
  return out;
}

}  // namespace gb::app
