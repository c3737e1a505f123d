// The match report's checks: when clients agree, when ranks are sound, and the JSON line
// that CI and balancing read.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/match/MatchReport.h"
#include "app/match/MatchTally.h"

namespace gb::app {
namespace {

// Three players; 3 shot by 1 at 10 s, 2 gassed at 20 s; 1 wins. Every client saw it so.
MatchReport ThreePlayers() {
  MatchReport r;
  r.seed = 42;
  r.players = 3;
  // Deaths no more than this many seconds apart may be seen in either order. The cases below use
  // gaps of 0.02 to 0.05 s to fall inside it and 5 or 10 s to fall outside.
  r.concurrentWindow = 0.1;
  // Each death is time, killer, dead player; a negative killer is a cause other than a player.
  const std::vector<MatchDeath> deaths = {{10.0, 1, 3}, {20.0, -1, 2}};
  const int ranks[] = {1, 2, 3};
  for (int p = 1; p <= 3; ++p) {
    MatchClientReport c;
    c.name = "Bot0" + std::to_string(p);
    c.player = p;
    c.levelHash = "abc";
    c.deaths = deaths;
    c.winner = 1;
    // Player p sits at clients[p - 1], so the tests' clients[2] is player 3, the first to die and
    // so ranked 3.
    c.rank = ranks[p - 1];
    r.clients.push_back(c);
  }
  return r;
}

TEST(MatchReport, AgreesOnlyOnTheSameDeathsInTheSameOrderAndTheSameWinner) {
  struct Case {
    const char* what;
    // A plain function pointer takes only lambdas without captures, so a case can change nothing
    // but the fresh report it is handed.
    void (*change)(MatchReport&);
    bool agree;
  };
  const Case cases[] = {
      {"as they are", [](MatchReport&) {}, true},
      {"deaths a moment apart seen the other way round",
       [](MatchReport& r) {
         for (auto& c : r.clients) c.deaths = {{10.0, 1, 3}, {10.05, -1, 2}};
         // Killers and victims stay paired as before; only the order is turned round, 0.04 s apart
         // and so within the window.
         r.clients[2].deaths = {{10.0, -1, 2}, {10.04, 1, 3}};
       },
       true},
      {"deaths far apart seen the other way round",
       [](MatchReport& r) {
         // The same swap with 10 s between the deaths, which the window no longer excuses.
         r.clients[2].deaths = {{10.0, -1, 2}, {20.0, 1, 3}};
       },
       false},
      {"another killer", [](MatchReport& r) { r.clients[1].deaths[0].killer = 2; }, false},
      {"a death missing", [](MatchReport& r) { r.clients[1].deaths.pop_back(); }, false},
      {"another winner", [](MatchReport& r) { r.clients[2].winner = 3; }, false},
      {"another level", [](MatchReport& r) { r.clients[1].levelHash = "abd"; }, false},
  };
  for (const Case& c : cases) {
    MatchReport r = ThreePlayers();
    c.change(r);
    std::string why;
    EXPECT_EQ(r.Agree(&why), c.agree) << c.what << ": " << why;
    // A disagreement must also explain itself and surface as the fault of the whole report.
    if (!c.agree) {
      EXPECT_FALSE(why.empty()) << c.what;
      EXPECT_NE(r.Fault(), "") << c.what;
    }
  }
}

TEST(MatchReport, RanksMustBeOneToNEachOnceWithTheWinnerFirstButConcurrentDeathsMayShare) {
  EXPECT_TRUE(ThreePlayers().RanksValid());
  MatchReport twice = ThreePlayers();
  // Ranks 1, 2, 2 with the deaths 10 s apart: nothing excuses the shared rank.
  twice.clients[2].rank = 2;
  EXPECT_FALSE(twice.RanksValid());
  MatchReport winner_not_first = ThreePlayers();
  // The ranks are still 1 to 3, each once, but player 1 won and now holds 2.
  winner_not_first.clients[0].rank = 2;
  winner_not_first.clients[1].rank = 1;
  EXPECT_FALSE(winner_not_first.RanksValid());
  // 2 and 3 shoot each other down in the same moment: each client saw the other's death
  // first, so both result panels read rank 2.
  MatchReport traded = ThreePlayers();
  for (auto& c : traded.clients) c.deaths = {{10.0, 2, 3}, {10.02, 3, 2}};
  traded.clients[2].rank = 2;
  std::string why;
  EXPECT_TRUE(traded.RanksValid(&why)) << why;
  MatchReport traded_late = traded;
  // The panels keep their shared rank 2, but the gap grows from 0.02 s to 5 s, so it no longer
  // counts as a trade.
  for (auto& c : traded_late.clients) c.deaths[1].t = 15.0;
  EXPECT_FALSE(traded_late.RanksValid());
  // Two deaths a moment apart: each of the two may have seen the other go first.
  MatchReport together = ThreePlayers();
  for (auto& c : together.clients) c.deaths = {{10.0, 1, 3}, {10.05, -1, 2}};
  together.clients[1].rank = 2;
  together.clients[2].rank = 2;
  EXPECT_TRUE(together.RanksValid());
  // Both panels read 2, yet player 3 is reported third because its death at 10.0 comes before the
  // one at 10.05.
  EXPECT_EQ(together.Ranks().at("3"), 3) << "the order of the deaths decides the reported ranks";
  MatchReport apart = ThreePlayers();
  // Each rank occurs once and the winner is first, so only the comparison with the deaths can
  // fail: player 3 died 10 s before player 2 but shows the better rank.
  apart.clients[2].rank = 2;
  apart.clients[1].rank = 3;
  std::string apart_why;
  EXPECT_FALSE(apart.RanksValid(&apart_why));
  EXPECT_NE(apart_why.find("panel shows rank"), std::string::npos) << apart_why;
  MatchReport nobody = ThreePlayers();
  // Winner 0 means that no one won; the untouched ranks do not make up for it.
  for (auto& c : nobody.clients) c.winner = 0;
  EXPECT_FALSE(nobody.RanksValid());
  MatchReport ended_late = ThreePlayers();
  ended_late.fault = "the match did not end within 900 game seconds";
  EXPECT_EQ(ended_late.Fault(), ended_late.fault);
  // A remote call of the game's own clients outside its declared range: a range too tight.
  MatchReport out_of_range = ThreePlayers();
  // Deaths, winner and ranks are still sound here, so the refused calls alone must raise the
  // fault.
  out_of_range.clients[1].refusedCalls = 2;
  out_of_range.clients[1].refusedCallReason = "RPCNote: argument 1: 60 is outside [0, 50]";
  EXPECT_EQ(
      out_of_range.Fault(),
      "2 remote call(s) outside their declared ranges among the game's own clients (last: RPCNote: argument 1: 60 "
      "is outside [0, 50])");
  EXPECT_TRUE(nlohmann::json::parse(out_of_range.ToJsonLine()).contains("fault"));
  EXPECT_EQ(ThreePlayers().Fault(), "");
}

TEST(MatchReport, JsonLineCarriesTheContract) {
  MatchReport r = ThreePlayers();
  r.gameSeconds = 21.5;
  r.clients[0].bytesUpPerSecond = 1234.0;
  const nlohmann::json j = nlohmann::json::parse(r.ToJsonLine());
  EXPECT_EQ(j["seed"], 42);
  EXPECT_EQ(j["players"], 3);
  EXPECT_EQ(j["winner"], 1);
  EXPECT_EQ(j["agree"], true);
  // JSON object keys are strings, so ranks are looked up by the player number as text.
  EXPECT_EQ(j["ranks"]["3"], 3);
  // For a JSON string size() is 1 whatever its length, so this 3 counts the entries of a
  // container, as many as there are clients, and not the letters of "abc".
  EXPECT_EQ(j["levelHash"].size(), 3u);
  ASSERT_EQ(j["deaths"].size(), 2u);
  EXPECT_EQ(j["deaths"][0]["killer"], 1);
  EXPECT_EQ(j["deaths"][0]["cause"], "player");
  EXPECT_EQ(j["deaths"][1]["cause"], "gas");
  EXPECT_DOUBLE_EQ(j["gameSeconds"].get<double>(), 21.5);
  // Only its presence is checked, since the test sets no value for it.
  EXPECT_TRUE(j.contains("wallSeconds"));
  EXPECT_DOUBLE_EQ(j["clients"][0]["bytesUpPerSecond"].get<double>(), 1234.0);
  EXPECT_FALSE(j.contains("fault"));

  const std::string summary = r.Summary();
  EXPECT_NE(summary.find("Bot01 (1) won"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Bot01 (1) killed Bot03 (3)"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Bot02 (2) died: gas"), std::string::npos) << summary;
  // 21.5 s prints as 0:21: the half second is dropped, not rounded up.
  EXPECT_NE(summary.find("2 deaths by cause: 1 in the gas, 1 by players; the match lasted 0:21 of game time"),
            std::string::npos)
      << summary;
}

TEST(MatchReport, CausesByKillerId) {
  EXPECT_EQ(MatchDeath::Cause(4, 2), "player");
  // The second argument is the dead player; a killer equal to it makes the death its own.
  EXPECT_EQ(MatchDeath::Cause(2, 2), "self");
  EXPECT_EQ(MatchDeath::Cause(-1, 2), "gas");
  EXPECT_EQ(MatchDeath::Cause(-2, 2), "fall");
  EXPECT_EQ(MatchDeath::Cause(-3, 2), "removed");
  EXPECT_EQ(MatchDeath::Cause(-1000, 2), "monster");
  // Monsters have more than one id, so the cause cannot be a test for -1000 alone.
  EXPECT_EQ(MatchDeath::Cause(-1007, 2), "monster");
}

TEST(MatchTally, CountsWinsByPersonalityAndLevel) {
  MatchTally tally;
  MatchReport r = ThreePlayers();
  r.clients[0].personality = BotTraits::Personality::Hidensive;
  r.clients[0].skill = 5;
  // Adding one report twice counts as two matches, each with player 1 as winner and one gas death,
  // hence 2 played, 2 won and gas 2.
  tally.Add(r);
  tally.Add(r);
  const std::string s = tally.Summary();
  EXPECT_NE(s.find("hidensive     2 played    2 won (100.0 %)"), std::string::npos) << s;
  EXPECT_NE(s.find("level 5       2 played    2 won"), std::string::npos) << s;
  EXPECT_NE(s.find("gas 2"), std::string::npos) << s;
}

TEST(MatchTally, MediansTheGasShareAndTheNewcomer) {
  // Three matches: lengths 60, 90, 100 s; first deaths at 4, 12, 15 s; the gas killed in
  // the first two; the newcomer (player 3) died at 15 s, then at 30 s, then won.
  struct Match {
    double length;
    std::vector<MatchDeath> deaths;
    int winner;
  };
  const Match matches[] = {
      {60.0, {{4.0, 1, 2}, {15.0, -1, 3}}, 1},
      {90.0, {{12.0, -1, 2}, {30.0, 1, 3}}, 1},
      {100.0, {{15.0, -1000, 1}, {80.0, 3, 2}}, 3},
  };
  MatchTally tally;
  for (const Match& m : matches) {
    MatchReport r = ThreePlayers();
    r.gameSeconds = m.length;
    r.newcomer = 3;
    for (auto& c : r.clients) {
      // Only deaths and winner are replaced; the panel ranks stay 1, 2, 3, so the win in the third
      // match is counted from the winner field.
      c.deaths = m.deaths;
      c.winner = m.winner;
    }
    tally.Add(r);
  }
  const std::string s = tally.Summary();
  EXPECT_NE(s.find("median length 90.0 s, median first death 12.0 s, a gas death in 2 matches (66.7 %)"),
            std::string::npos)
      << s;
  // The newcomer's 15 s falls short of 20 s, while 30 s and the won match reach it: 2 of 3. The
  // win outlasts 30 s, which leaves 30 as the median.
  EXPECT_NE(s.find("newcomer: alive 20 s in 2 of 3 matches (66.7 %), median 30.0 s, won 1 (33.3 %)"), std::string::npos)
      << s;
  EXPECT_DOUBLE_EQ(MatchTally::Median({}), 0.0);
  // The input need not be sorted, and an even count takes the mean of the middle two: 1, 2, 3, 10
  // gives (2 + 3) / 2.
  EXPECT_DOUBLE_EQ(MatchTally::Median({3.0, 1.0, 2.0, 10.0}), 2.5);
}

TEST(MatchReport, TheNewcomersLifeInTheJsonLine) {
  MatchReport r = ThreePlayers();
  r.clients[1].skill = 2;
  EXPECT_FALSE(nlohmann::json::parse(r.ToJsonLine()).contains("newcomer")) << "only when one is followed";
  r.newcomer = 2;  // gassed at 20 s, third of three
  nlohmann::json j = nlohmann::json::parse(r.ToJsonLine());
  EXPECT_EQ(j["newcomer"]["player"], 2);
  EXPECT_EQ(j["newcomer"]["skill"], 2);
  EXPECT_DOUBLE_EQ(j["newcomer"]["survivedSeconds"].get<double>(), 20.0);
  // Player 3 died earlier, at 10 s, so player 2 ranks second.
  EXPECT_EQ(j["newcomer"]["rank"], 2);
  r.newcomer = 1;  // the winner lived to the end
  j = nlohmann::json::parse(r.ToJsonLine());
  // This test sets no gameSeconds; the winner's 20.0 is the time of the last death, which left it
  // alone.
  EXPECT_DOUBLE_EQ(j["newcomer"]["survivedSeconds"].get<double>(), 20.0);
  EXPECT_EQ(j["newcomer"]["rank"], 1);
  EXPECT_TRUE(r.GasDecided());
  EXPECT_DOUBLE_EQ(r.FirstDeathSeconds(), 10.0);
}

}  // namespace
}  // namespace gb::app
