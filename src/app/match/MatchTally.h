#pragma once
// MatchTally: the balance of many matches, so it is measured rather than guessed: wins by
// personality and by skill level, deaths by cause, the median length of a match and of
// the time to its first death, the share of matches the gas took somebody in, and, when a
// newcomer is followed, how long it lived and how often it won.
#include <map>
#include <string>
#include <vector>

#include "app/match/MatchReport.h"

namespace gb::app {

class MatchTally {
 public:
  void Add(const MatchReport& report);
  std::string Summary() const;

  // The median of `values` (0 for none).
  static double Median(std::vector<double> values);

 private:
  struct Count {
    int played = 0;
    int won = 0;
    double rankSum = 0.0;
  };
  std::map<std::string, Count> byPersonality_;
  std::map<int, Count> bySkill_;
  std::map<std::string, int> deathsByCause_;
  int matches_ = 0;
  int gasMatches_ = 0;
  std::vector<double> lengths_;
  std::vector<double> firstDeaths_;
  // The newcomer: seconds lived each match, and its wins.
  std::vector<double> newcomerLived_;
  int newcomerWins_ = 0;
};

}  // namespace gb::app
