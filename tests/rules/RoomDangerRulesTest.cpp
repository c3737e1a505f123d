#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "rules/RoomDangerRules.h"

namespace gb {
namespace {

// Steps one room through the master's frames the way the controller does (shrink first,
// then check; a call changes the room's state at once) and returns when it was warned and
// when it turned dangerous.
struct Schedule {
  std::optional<double> warnedAt;
  std::optional<double> dangerAt;
};

Schedule RunRoom(float start_radius, float distance, float frame = 0.01f) {
  Schedule out;
  float radius = start_radius;
  bool pre = false, danger = false;
  double t = 0.0;
  for (int i = 0; i < 20000 && !danger; ++i) {
    t += frame;
    radius -= 1.5f * frame;
    switch (RoomDangerRules::Check(radius, distance, 30.0f, danger, pre)) {
      case RoomDangerRules::Call::Warn:
        EXPECT_FALSE(out.warnedAt) << "warned twice";
        out.warnedAt = t;
        pre = true;
        break;
      case RoomDangerRules::Call::MakeDanger:
        out.dangerAt = t;
        danger = true;
        break;
      case RoomDangerRules::Call::None: break;
    }
  }
  return out;
}

TEST(RoomDangerRulesTest, StartRadiusOfA100By60Level) {
  EXPECT_FLOAT_EQ(RoomDangerRules::StartRadius(50.0f, 30.0f, 1.5f, 30.0f), 95.0f);
  EXPECT_FLOAT_EQ(RoomDangerRules::StartRadius(30.0f, 50.0f, 1.5f, 30.0f), 95.0f);
}

TEST(RoomDangerRulesTest, ScheduleOfRoomsAtSeveralDistances) {
  struct Case {
    float distance;
    double warn;
    double danger;
  };
  // Start radius 95: warned 20 s before the danger, which comes at (95 - d) / 1.5.
  const std::vector<Case> cases{{50.0f, 10.0, 30.0}, {0.0f, 43.333, 63.333}, {65.0f, 0.0, 20.0}};
  for (const Case& c : cases) {
    const Schedule s = RunRoom(95.0f, c.distance);
    ASSERT_TRUE(s.warnedAt && s.dangerAt) << c.distance;
    EXPECT_NEAR(*s.warnedAt, c.warn, 0.02) << c.distance;
    EXPECT_NEAR(*s.dangerAt, c.danger, 0.02) << c.distance;
  }
}

TEST(RoomDangerRulesTest, RoomBeyondStartRadiusTurnsDangerousWithoutWarning) {
  const Schedule s = RunRoom(95.0f, 120.0f);
  EXPECT_FALSE(s.warnedAt);
  ASSERT_TRUE(s.dangerAt);
  EXPECT_NEAR(*s.dangerAt, 0.01, 1e-6) << "at the first check";
}

TEST(RoomDangerRulesTest, DangerRoomsGetNoFurtherCalls) {
  using C = RoomDangerRules::Call;
  EXPECT_EQ(RoomDangerRules::Check(-10.0f, 5.0f, 30.0f, true, false), C::None);
  EXPECT_EQ(RoomDangerRules::Check(20.0f, 5.0f, 30.0f, false, true), C::None) << "already warned";
  EXPECT_EQ(RoomDangerRules::Check(5.0f, 5.0f, 30.0f, false, true), C::MakeDanger) << "radius equal: danger";
  EXPECT_EQ(RoomDangerRules::Check(35.0f, 5.0f, 30.0f, false, false), C::Warn) << "edge of the tip distance";
  EXPECT_EQ(RoomDangerRules::Check(35.5f, 5.0f, 30.0f, false, false), C::None);
}

}  // namespace
}  // namespace gb
