// The match controller's small parts on their own: the roster's counts and the wait's
// single run-out, the rules the match's end and the count-out depend on.
#include <gtest/gtest.h>

#include "match/MatchClock.h"
#include "match/MatchRoster.h"

namespace gb {
namespace {

MatchRoster ThreePlayers() {
  MatchRoster roster;
  roster.Reset({NetPlayer{1, "Ann", true}, NetPlayer{2, "Ben", false}, NetPlayer{4, "Cid", false}});
  return roster;
}

TEST(RosterCountsTest, ACharacterJoinsOnceAndStrangersNever) {
  MatchRoster roster = ThreePlayers();
  EXPECT_TRUE(roster.MarkJoined(2));
  EXPECT_FALSE(roster.MarkJoined(2));  // a second character of the same player
  EXPECT_FALSE(roster.MarkJoined(3));  // not in the roster
  EXPECT_EQ(roster.joinedCount, 1);
  EXPECT_FALSE(roster.IsAlive(3));
}

TEST(RosterCountsTest, CountOutTakesOnlyThoseNotJoined) {
  MatchRoster roster = ThreePlayers();
  roster.MarkJoined(1);
  roster.MarkJoined(4);
  roster.SetDied(4);
  EXPECT_EQ(roster.AliveCount(false), 2);
  EXPECT_EQ(roster.AliveCount(true), 1);
  roster.CountOutNotJoined();
  EXPECT_TRUE(roster.IsAlive(1));
  EXPECT_FALSE(roster.IsAlive(2));
  EXPECT_EQ(roster.AliveCount(false), 1);
}

TEST(RosterCountsTest, ResetStartsANewMatch) {
  MatchRoster roster = ThreePlayers();
  roster.MarkJoined(1);
  roster.SetDied(2);
  roster.Reset({NetPlayer{2, "Ben", false}});
  EXPECT_EQ(roster.joinedCount, 0);
  ASSERT_EQ(roster.entries.size(), 1u);
  EXPECT_TRUE(roster.IsAlive(2));
  EXPECT_FALSE(roster.entries[0].joined);
}

TEST(MatchClockTest, TheWaitRunsOutInOneFrameOnly) {
  MatchClock clock;
  clock.waitDuration = 1.0f;
  clock.Start();
  int runOuts = 0;
  int frame = 0;
  int runOutFrame = -1;
  for (; frame < 200; ++frame) {
    if (clock.Tick(0.02f)) {
      ++runOuts;
      runOutFrame = frame;
    }
  }
  EXPECT_EQ(runOuts, 1);
  EXPECT_NEAR(runOutFrame, 49, 1);
  // A new master that took an expired wait from the stream does not count out again.
  clock.waitTimer = 0.0f;
  EXPECT_FALSE(clock.Tick(0.02f));
}

}  // namespace
}  // namespace gb
