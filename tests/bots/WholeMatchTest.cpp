// Whole matches of bot clients in process, under loss and latency, as `gasbound match`
// runs them: from the login through the prepare room to the result panels and on through
// the next-match button into the next match. The gas is fast and the countdown short, so
// a match takes a minute or two of game time.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/match/MatchRunner.h"
#include "bots/BotDifficulty.h"

namespace gb::app {
namespace {

MatchOptions FastMatches(int players, int seed) {
  MatchOptions o;
  o.players = players;
  o.seed = seed;
  o.zoneStartDelay = 2.0f;
  o.zoneSpeed = 6.0f;
  o.prepareCountdown = 3.0f;
  o.boundSeconds = 300.0;
  return o;
}

void ExpectSound(const MatchReport& r, int players) {
  EXPECT_EQ(r.Fault(), "") << r.Summary();
  EXPECT_EQ(r.players, players);
  ASSERT_EQ(static_cast<int>(r.clients.size()), players);
  EXPECT_GT(r.Winner(), 0);
  std::string why;
  EXPECT_TRUE(r.Agree(&why)) << why;
  EXPECT_TRUE(r.RanksValid(&why)) << why;
  std::set<int> ranks;
  for (const auto& [player, rank] : r.Ranks()) ranks.insert(rank);
  EXPECT_EQ(static_cast<int>(ranks.size()), players);
  EXPECT_EQ(*ranks.begin(), 1);
  EXPECT_EQ(*ranks.rbegin(), players);
  EXPECT_EQ(static_cast<int>(r.Deaths().size()), players - 1) << "everybody but the winner dies once";
  EXPECT_EQ(r.RefusedHits(), 0) << "the game's own clients never deal a hit their guns cannot";
  for (const MatchClientReport& c : r.clients) {
    EXPECT_EQ(r.HpDifferenceAt(c), -1) << c.name << " went through another hit-point history";
    EXPECT_EQ(c.deaths.size(), r.Deaths().size()) << c.name;
    EXPECT_FALSE(c.levelHash.empty()) << c.name;
    EXPECT_GT(c.bytesUpPerSecond, 0.0) << c.name;
    EXPECT_GT(c.messagesDownPerSecond, 0.0) << c.name;
  }
}

TEST(WholeMatch, FourBotsUnderLossAndLatencyPlayTwoMatchesToOneWinner) {
  MatchOptions o = FastMatches(4, 31);
  o.loss = 0.05;
  o.latencyMs = 40.0;
  o.jitterMs = 20.0;
  MatchRunner runner(o);
  std::string error;
  ASSERT_TRUE(runner.Start(error)) << error;
  const MatchReport first = runner.RunMatch(0);
  ExpectSound(first, 4);
  // The next-match button took every bot into one new match, on the next seed.
  const MatchReport second = runner.RunMatch(1);
  ExpectSound(second, 4);
  EXPECT_EQ(second.seed, first.seed + 1);
  EXPECT_NE(second.clients[0].levelHash, first.clients[0].levelHash);
}

TEST(WholeMatch, SixMixedBotsWithJitterAgreeOnEveryDeath) {
  MatchOptions o = FastMatches(6, 23);
  o.latencyMs = 20.0;
  o.jitterMs = 30.0;
  std::string error;
  ASSERT_TRUE(MatchOptions::ParseMix("offensive:5,defensive:1,hidensive:3", o.mix, error)) << error;
  MatchRunner runner(o);
  ASSERT_TRUE(runner.Start(error)) << error;
  ExpectSound(runner.RunMatch(0), 6);
}

// The network of the measured batches (2 % loss, 50 +- 10 ms) in small rooms: every client
// goes through one hit-point history and sees one winner, in every match of the table.
TEST(WholeMatch, SmallRoomsAtTwoPercentLossAgreeOnEveryHitPointAndOneWinner) {
  struct Case {
    int players;
    int seed;
  };
  for (const Case& c : {Case{3, 1124}, Case{5, 1684}}) {
    SCOPED_TRACE(testing::Message() << c.players << " players, seed " << c.seed);
    MatchOptions o = FastMatches(c.players, c.seed);
    o.loss = 0.02;
    o.latencyMs = 50.0;
    o.jitterMs = 10.0;
    MatchRunner runner(o);
    std::string error;
    ASSERT_TRUE(runner.Start(error)) << error;
    ExpectSound(runner.RunMatch(0), c.players);
  }
}

// A client whose link is cut mid-match, under latency, for less than the grace (its master
// among them: player 1 made the room) and for longer: back in its character with the
// match agreed, or gone from it as a disconnect after the grace and the match played out
// without it.
TEST(WholeMatch, ACutLinkCostsTheMatchOnlyWhenItOutlastsTheGrace) {
  struct Case {
    int player;
    double seconds;
    bool back;
  };
  const Case cases[] = {{2, 5.0, true}, {1, 5.0, true}, {3, 30.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "player " << c.player << ", " << c.seconds << " s");
    MatchOptions o = FastMatches(4, 41);
    o.zoneStartDelay = 25.0f;
    o.latencyMs = 30.0;
    o.jitterMs = 10.0;
    o.dropLinkSeconds = c.seconds;
    o.dropLinkPlayer = c.player;
    o.dropLinkAt = 4.0;
    MatchRunner runner(o);
    std::string error;
    ASSERT_TRUE(runner.Start(error)) << error;
    const MatchReport r = runner.RunMatch(0);
    const MatchClientReport& cut = r.clients[static_cast<std::size_t>(c.player - 1)];
    EXPECT_EQ(cut.linkCutSeconds, c.seconds);
    if (c.back) {
      ExpectSound(r, 4);
      EXPECT_EQ(cut.resumes, 1);
      EXPECT_TRUE(cut.inCharacter);
      EXPECT_FALSE(cut.seatLost);
    } else {
      EXPECT_TRUE(cut.seatLost);
      EXPECT_EQ(cut.resumes, 0);
      EXPECT_NE(r.Fault(), "") << "a client out of the match is a fault of the run";
      // The others saw it go, as a disconnect, and played the match to one winner.
      int winner = 0;
      for (const MatchClientReport& other : r.clients) {
        if (&other == &cut) continue;
        EXPECT_GT(other.rank, 0) << other.name;
        EXPECT_GT(other.winner, 0) << other.name;
        if (winner == 0) winner = other.winner;
        EXPECT_EQ(other.winner, winner) << other.name;
      }
    }
  }
}

TEST(MatchOptions, MixesAndBadOnesAreNamed) {
  std::vector<BotPick> mix;
  std::string error;
  ASSERT_TRUE(MatchOptions::ParseMix("Offensive:5,hidensive", mix, error)) << error;
  ASSERT_EQ(mix.size(), 2u);
  EXPECT_EQ(mix[0].personality, BotTraits::Personality::Offensive);
  EXPECT_EQ(mix[0].skill, 5);
  MatchOptions o;
  o.mix = mix;
  o.skill = 2;
  EXPECT_EQ(o.PickOf(1).skill, 2) << "no level given: the default level";
  EXPECT_EQ(o.PickOf(2).personality, BotTraits::Personality::Offensive) << "cycled";
  ASSERT_TRUE(MatchOptions::ParseMix("all", mix, error));
  EXPECT_EQ(mix.size(), 15u);
  EXPECT_FALSE(MatchOptions::ParseMix("sneaky:3", mix, error));
  EXPECT_NE(error.find("sneaky"), std::string::npos) << error;
  EXPECT_FALSE(MatchOptions::ParseMix("defensive:7", mix, error));
  EXPECT_NE(error.find("1 to 5"), std::string::npos) << error;

  // No level given anywhere: the difficulty's, by threes of seats; the newcomer's seat
  // keeps its own level and the plain traits of it.
  MatchOptions normal;
  normal.newcomer = 2;
  normal.difficulty = Difficulty::Hard;
  EXPECT_EQ(normal.PickOf(0).skill, 2);
  EXPECT_FALSE(normal.PickOf(0).byDifficulty);
  EXPECT_FLOAT_EQ(normal.TraitsOf(0).reactionTime, BotTraits::For(BotTraits::Personality::Offensive, 2).reactionTime);
  for (int seat = 1; seat < 9; ++seat) {
    EXPECT_EQ(normal.PickOf(seat).skill, BotDifficulty::Level(Difficulty::Hard, seat / 3)) << seat;
    EXPECT_TRUE(normal.PickOf(seat).byDifficulty);
  }
  normal.skill = 1;  // --bot-skill: exact
  EXPECT_EQ(normal.PickOf(4).skill, 1);
  EXPECT_FALSE(normal.PickOf(4).byDifficulty);

  MatchOptions bad;
  bad.server = "localhost";
  MatchRunner runner(bad);
  EXPECT_FALSE(runner.Start(error));
  EXPECT_NE(error.find("HOST:PORT"), std::string::npos) << error;
}

}  // namespace
}  // namespace gb::app
