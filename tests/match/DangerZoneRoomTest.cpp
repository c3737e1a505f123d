#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "match/GameRoomLogic.h"
#include "match/RingMesh.h"
#include "match/ShapeCircle.h"
#include "platform/engine/GameObject.h"
#include "platform/net/NetClient.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "rules/RoomTile.h"
#include "support/MatchRoom.h"

namespace gb::test {
namespace {

using State = RoomTile::RoomState;

// A 100 x 60 level centred on the origin (start radius 95) with a room at distance 50, one
// at the centre and one beyond the start radius.
MatchLevel DangerLevel() {
  MatchLevel level;
  level.size = Vec3(100.0f, 10.0f, 60.0f);
  level.rooms = {Vec3(50.0f, 0.0f, 0.0f), Vec3(0.0f), Vec3(0.0f, 0.0f, 120.0f)};
  return level;
}

class DangerZoneRoomTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.05f;

  // Steps until `seconds` after the master's set-up.
  void RunTo(double seconds) {
    const double until = m.setUpTime.at("Ann") + seconds;
    while (m.room.Network().Now() < until - 1e-6) m.room.Step(kDt);
  }
  void ExpectRoom(int tile_id, State state, const std::string& when) {
    for (int i = 0; i < m.Count(); ++i) {
      RoomTile* tile = m.Tile(m.C(i), tile_id);
      ASSERT_NE(tile, nullptr);
      EXPECT_EQ(tile->State(), state) << "room " << tile_id << " on " << m.C(i).Name() << " " << when;
    }
  }

  // Ten times the default pace, for the tests that are not about the default schedule:
  // the same start radius (50 + 15 x 3 = 95), rooms warned 2 s before their danger.
  void QuickZone() {
    m.configure = [](GameRoomLogic& logic) {
      logic.zone.decreaseSpeed = 15.0f;
      logic.zone.startDelay = 3.0f;
    };
  }

  MatchRoom m{{"Ann", "Ben", "Cid"}, DangerLevel()};
};

TEST_F(DangerZoneRoomTest, MasterWarnsAndPoisonsRoomsOnSchedule) {
  m.Start();
  GameRoomLogic* ann = m.Logic(m.C(0));
  EXPECT_FLOAT_EQ(ann->zone.center.x, 0.0f);
  const std::vector<float> distances{50.0f, 0.0f, 120.0f};
  for (int id = 1; id <= 3; ++id) EXPECT_FLOAT_EQ(m.Tile(m.C(1), id)->distanceToDangerCenter, distances[id - 1]);
  // Seconds after the master's set-up, and what every client shows then. Room 1 (distance
  // 50) is warned at 10 s and dangerous at 30 s, room 2 (the centre) at 43.3 s and 63.3 s,
  // room 3 (beyond the start radius) is dangerous at once.
  struct Expect {
    double at;
    State rooms[3];
  };
  const std::vector<Expect> schedule{
      {0.2, {State::Normal, State::Normal, State::Danger}},
      {9.9, {State::Normal, State::Normal, State::Danger}},
      {10.15, {State::PreDanger, State::Normal, State::Danger}},
      {29.9, {State::PreDanger, State::Normal, State::Danger}},
      {30.15, {State::Danger, State::Normal, State::Danger}},
      {43.25, {State::Danger, State::Normal, State::Danger}},
      {43.45, {State::Danger, State::PreDanger, State::Danger}},
      {63.25, {State::Danger, State::PreDanger, State::Danger}},
      {63.45, {State::Danger, State::Danger, State::Danger}},
  };
  for (const Expect& e : schedule) {
    RunTo(e.at);
    for (int id = 1; id <= 3; ++id) ExpectRoom(id, e.rooms[id - 1], "at " + std::to_string(e.at) + " s");
    EXPECT_TRUE(m.Tile(m.C(1), 3)->DangerOn()) << "a dangerous room's warning objects stay on";
  }
}

TEST_F(DangerZoneRoomTest, RoomBeyondTheRadiusGetsNoWarningFirst) {
  m.Start();
  RoomTile* far_on_ben = m.Tile(m.C(1), 3);
  m.room.StepFor(0.5f, kDt);
  EXPECT_TRUE(far_on_ben->IsDanger());
  // A tile that went straight to Danger never blinked: its warning objects are steadily on.
  for (const auto& warning : far_on_ben->dangers) EXPECT_TRUE(warning->ActiveSelf());
  for (const auto& gas : far_on_ben->dangerEffects) EXPECT_TRUE(gas->ActiveSelf());
  RoomTile* near_on_ben = m.Tile(m.C(1), 2);
  for (const auto& gas : near_on_ben->dangerEffects) EXPECT_FALSE(gas->ActiveSelf());
  // A call for a room this client's level does not have changes nothing.
  EXPECT_EQ(m.Tile(m.C(1), 99), nullptr);
  m.Logic(m.C(1))->RPCDangerRoom(99, false);
  m.Logic(m.C(1))->RPCDangerRoom(0, true);
  EXPECT_EQ(near_on_ben->State(), State::Normal);
  EXPECT_EQ(m.Tile(m.C(1), 1)->State(), State::Normal);
}

TEST_F(DangerZoneRoomTest, LateClientMissesEarlierCallsAndDrawsItsOwnRing) {
  QuickZone();
  m.Start();
  RunTo(3.5);  // room 1 is dangerous since 3 s
  Client& dan = m.room.AddClient("Dan");
  m.holdBack.insert("Dan");
  m.Net(dan).joinedRoom.Add([&] { GameRoomLogic::AddPlayersAtPrepare(dan); });
  ASSERT_TRUE(m.room.ConnectAndJoin(dan));
  ASSERT_TRUE(m.room.StepUntil([&] { return m.InGameRoom(dan) && m.setUpTime.count("Dan") > 0; }));
  m.room.StepFor(0.5f, kDt);
  // The calls for rooms 1 and 3 were not kept: on Dan's client both rooms stay as they were.
  EXPECT_EQ(m.Tile(dan, 1)->State(), State::Normal);
  EXPECT_EQ(m.Tile(dan, 3)->State(), State::Normal);
  EXPECT_EQ(m.Tile(m.C(1), 1)->State(), State::Danger);
  RunTo(4.45);
  EXPECT_EQ(m.Tile(dan, 2)->State(), State::PreDanger) << "later calls reach him";
  // Each client shrinks its own radius from its own set-up.
  const double offset = m.setUpTime.at("Dan") - m.setUpTime.at("Ann");
  const float annRing = m.Logic(m.C(0))->links.dangerCircle->Radius();
  const float danRing = m.Logic(dan)->links.dangerCircle->Radius();
  EXPECT_NEAR(danRing - annRing, 15.0 * offset, 0.1);
  EXPECT_EQ(m.Tile(dan, 2)->distanceToDangerCenter, 0.0f);
}

TEST_F(DangerZoneRoomTest, RingFollowsTheRadiusAndHidesBelowZero) {
  QuickZone();
  m.Start();
  ShapeCircle* ring = m.Logic(m.C(1))->links.dangerCircle.get();
  auto* renderer = ring->gameObject().GetComponent<MeshRenderer>();
  for (double t : {0.1, 4.0, 6.0}) {
    RunTo(t);
    const float r = ring->Radius();
    EXPECT_FLOAT_EQ(r, m.Logic(m.C(1))->zone.radius);
    EXPECT_TRUE(renderer->Enabled());
    EXPECT_EQ(static_cast<int>(ring->RingMeshData()->VertexCount()), RingMesh::VertexCountFor(r)) << t;
    EXPECT_EQ(ring->RingMeshData()->Triangles().size(), 3 * ring->RingMeshData()->VertexCount());
  }
  RunTo(6.6);
  EXPECT_LT(ring->Radius(), 0.0f);
  EXPECT_FALSE(renderer->Enabled());
  EXPECT_EQ(ring->RingMeshData()->VertexCount(), 8u) << "left as it was at the last radius above 0";
  EXPECT_FLOAT_EQ(ring->transform().Position().y, 0.0f);
}

}  // namespace
}  // namespace gb::test
