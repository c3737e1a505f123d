#pragma once
// MatchTally: wins by personality and by skill level over many matches, and deaths by
// cause, so balance is measured rather than guessed.
#include <map>
#include <string>

#include "app/match/MatchReport.h"

namespace gb::app {

class MatchTally {
 public:
  void Add(const MatchReport& report);
  std::string Summary() const;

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
};

}  // namespace gb::app
