// The rules behind the HUD's reading of a match, without a scene: the kill feed's order
// and fading, the death recap's window and sums, the gas line's seconds and the room its
// arrow picks, and the names of players and causes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/KillerId.h"
#include "hud/DamageRecap.h"
#include "hud/GasForecast.h"
#include "hud/KillFeed.h"
#include "hud/MatchNames.h"

namespace gb {
namespace {

KillFeed::Line Kill(const std::string& killer, const std::string& victim) {
  KillFeed::Line line;
  line.killer = killer;
  line.weapon = "Rifle";
  line.victim = victim;
  return line;
}

std::vector<std::string> Victims(const KillFeed& feed) {
  std::vector<std::string> out;
  for (const auto& line : feed.Lines()) out.push_back(line.victim);
  return out;
}

TEST(KillFeedTest, KeepsTheLastFiveNewestFirstAndFadesEachAfterSixSeconds) {
  KillFeed feed;
  for (const char* victim : {"A", "B", "C", "D", "E", "F"}) {
    feed.Add(Kill("Ann", victim));
    feed.Step(1.0f);
  }
  // Six kills a second apart: the first has been pushed out, the newest leads.
  EXPECT_EQ(Victims(feed), (std::vector<std::string>{"F", "E", "D", "C", "B"}));
  // B is 5 s old: one more second and it starts to fade, half a second later it is half gone.
  feed.Step(1.5f);
  EXPECT_FLOAT_EQ(KillFeed::Alpha(feed.Lines().back().age), 0.5f);
  EXPECT_FLOAT_EQ(KillFeed::Alpha(feed.Lines().front().age), 1.0f);
  // At 7 s a line is gone; the younger ones stay in their order.
  feed.Step(0.5f);
  EXPECT_EQ(Victims(feed), (std::vector<std::string>{"F", "E", "D", "C"}));
  feed.Step(10.0f);
  EXPECT_TRUE(feed.Lines().empty());
}

TEST(KillFeedTest, FadeFollowsTheLineAge) {
  struct Case {
    float age;
    float alpha;
  };
  for (const Case& c : {Case{0.0f, 1.0f}, Case{6.0f, 1.0f}, Case{6.25f, 0.75f}, Case{7.0f, 0.0f}, Case{9.0f, 0.0f}}) {
    EXPECT_FLOAT_EQ(KillFeed::Alpha(c.age), c.alpha) << "age " << c.age;
  }
}

TEST(DamageRecapTest, SumsTheLastTenSecondsPerSourceAndWeaponLargestFirst) {
  DamageRecap recap;
  recap.Record(1.0, "Ben", "Rifle", 50.0f);  // outside the window at 12 s
  recap.Record(2.0, "Ben", "Rifle", 7.0f);   // exactly 10 s before 12: outside too
  recap.Record(3.0, "Gas", "", 1.0f);
  recap.Record(4.0, "Ann", "Shotgun", 12.0f);
  recap.Record(5.0, "Ben", "Rifle", 10.0f);
  recap.Record(6.0, "Ben", "Hand Gun", 5.0f);
  recap.Record(7.0, "Ann", "Shotgun", 12.0f);
  recap.Record(8.0, "Gas", "", 1.0f);
  recap.Record(9.0, "Ben", "Rifle", 0.0f);  // nothing lost: not a hit
  const auto lines = recap.Summary(12.0);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].source, "Ann");
  EXPECT_FLOAT_EQ(lines[0].amount, 24.0f);
  EXPECT_EQ(lines[0].hits, 2);
  EXPECT_EQ(lines[1].source, "Ben");
  EXPECT_EQ(lines[1].weapon, "Rifle");
  EXPECT_FLOAT_EQ(lines[1].amount, 10.0f);
  EXPECT_EQ(lines[1].hits, 1);
  EXPECT_EQ(lines[2].weapon, "Hand Gun");
  EXPECT_EQ(lines[3].source, "Gas");
  EXPECT_FLOAT_EQ(lines[3].amount, 2.0f);
  EXPECT_FLOAT_EQ(recap.Total(12.0), 41.0f);
  // Asked earlier, the later hits are not counted and the early ones are.
  EXPECT_FLOAT_EQ(recap.Total(5.0), 50.0f + 7.0f + 1.0f + 12.0f + 10.0f);
}

TEST(GasForecastTest, LineSaysWhenTheZonePassesTheRoom) {
  struct Case {
    float radius, distance, speed;
    bool danger;
    const char* line;
  };
  const Case cases[] = {
      {95.0f, 50.0f, 1.5f, false, "Gas reaches this room in 30 s"},
      {95.0f, 77.0f, 1.5f, false, "Gas reaches this room in 12 s"},
      // 12.2 s is shown as 13: the line never promises more time than there is.
      {95.0f, 76.7f, 1.5f, false, "Gas reaches this room in 13 s"},
      // Passed, but the master's call has not turned the room yet.
      {40.0f, 50.0f, 1.5f, false, "Gas reaches this room in 0 s"},
      {40.0f, 50.0f, 1.5f, true, "In the gas: move to the centre"},
      {95.0f, 50.0f, 0.0f, false, ""},
  };
  for (const Case& c : cases) {
    const GasForecast::Zone zone{Vec3(0.0f), c.radius, c.speed};
    EXPECT_EQ(GasForecast::Line(zone, c.distance, c.danger), c.line)
        << "radius " << c.radius << " distance " << c.distance << " speed " << c.speed;
  }
}

TEST(GasForecastTest, ArrowPicksTheNearestOfTheRoomsThatStaySafeLongest) {
  const GasForecast::Zone zone{Vec3(0.0f), 60.0f, 1.5f};
  using Room = GasForecast::Room;
  struct Case {
    const char* what;
    std::vector<Room> rooms;
    Vec3 from;
    int expected;
  };
  const Case cases[] = {
      {"the room nearest the centre", {{Vec3(40, 0, 0), 40, false}, {Vec3(5, 0, 0), 5, false}}, Vec3(40, 0, 0), 1},
      // 5 and 9 units from the centre are under 5 s apart at 1.5 units a second: the nearer way wins.
      {"a tie goes to the nearer room",
       {{Vec3(-5, 0, 0), 5, false}, {Vec3(9, 0, 0), 9, false}, {Vec3(30, 0, 0), 30, false}},
       Vec3(30, 0, 0),
       1},
      {"rooms in gas are no way out", {{Vec3(1, 0, 0), 1, true}, {Vec3(20, 0, 0), 20, false}}, Vec3(0, 0, 0), 1},
      {"height does not count", {{Vec3(0, 50, 8), 8, false}, {Vec3(9, 0, 0), 9, false}}, Vec3(0, 0, 7), 0},
      {"nowhere left", {{Vec3(1, 0, 0), 1, true}}, Vec3(0, 0, 0), -1},
      {"no rooms", {}, Vec3(0, 0, 0), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GasForecast::SafestRoom(zone, c.rooms, c.from), c.expected) << c.what;
  }
}

TEST(MatchNamesTest, NamesPlayersFromTheRosterThenTheRoomAndCausesByKind) {
  MatchNames names;
  names.SetRoster({{3, "Ann", false}, {5, "Ben", false}});
  names.SetRoomPlayers({{5, "Ben-renamed", false}, {9, "Late", false}});
  struct Case {
    int id;
    const char* name;
  };
  for (const Case& c : {Case{3, "Ann"}, Case{5, "Ben"}, Case{9, "Late"}, Case{4, "Unknown"}, Case{KillerId::Gas, "Gas"},
                        Case{KillerId::Fall, "Fall"}, Case{KillerId::NotJoined, "Removed"}, Case{-1000, "Monster"},
                        Case{-1234, "Monster"}}) {
    EXPECT_EQ(names.SourceName(c.id), c.name) << c.id;
  }
  EXPECT_EQ(names.RosterIndex(5), 1);
  EXPECT_EQ(names.RosterIndex(9), -1);
}

TEST(MatchNamesTest, WeaponNamesReadFromTheResourceNames) {
  struct Case {
    const char* resource;
    const char* name;
  };
  for (const Case& c : {Case{"Weapons/HandGun", "Hand Gun"}, Case{"Weapons/GrenadeLauncher", "Grenade Launcher"},
                        Case{"Rifle", "Rifle"}, Case{"Weapons/LaserGun", "Laser Gun"}, Case{"Weapons/", ""},
                        Case{"A/B/SMGun", "SMGun"}}) {
    EXPECT_EQ(MatchNames::WeaponName(c.resource), c.name) << c.resource;
  }
}

}  // namespace
}  // namespace gb
