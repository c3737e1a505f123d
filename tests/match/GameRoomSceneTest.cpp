/*
 * Checks the room scene as a whole, mostly by comparing clients with one another. Two tests take
 * their clients from MatchRoom and step them together: one holds every client's tiles and zone
 * against those of client 0, the other drops one client and watches both sides. The last test has
 * no room to join, so it registers the layers, prefab and scenes on a bare Client itself and ticks
 * it by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "characters/Actor.h"
#include "content/GameRoomScene.h"
#include "content/PlayerPrefab.h"
#include "match/GameRoomLogic.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelGenerator.h"
#include "platform/level/LevelRoom.h"
#include "platform/net/NetClient.h"
#include "rules/GameLayers.h"
#include "rules/RoomTile.h"
#include "support/LogCapture.h"
#include "support/MatchRoom.h"

namespace gb::test {
namespace {

MatchLevel Generated(int seed) {
  MatchLevel level;
  level.seed = seed;
  return level;
}

TEST(GameRoomSceneTest, GeneratedLevelGivesEveryClientTheSameRoomsAndZone) {
  MatchRoom m({"Ann", "Ben", "Cid"}, Generated(4242));
  m.Start();
  GameRoomLogic* ann = m.Logic(m.C(0));
  ASSERT_GE(ann->zone.tiles.size(), 10u);
  const LevelGenerator& dungeon = *ann->links.dungeon;
  for (int i = 1; i < m.Count(); ++i) {
    GameRoomLogic* other = m.Logic(m.C(i));
    // The loop below indexes both lists with the same k, so a shorter list must end the test here.
    ASSERT_EQ(other->zone.tiles.size(), ann->zone.tiles.size());
    EXPECT_EQ(other->zone.center, ann->zone.center);
    EXPECT_EQ(other->links.dungeon->Hash(), dungeon.Hash());
    for (std::size_t k = 0; k < ann->zone.tiles.size(); ++k) {
      const RoomTile& mine = *ann->zone.tiles[k];
      const RoomTile& theirs = *other->zone.tiles[k];
      EXPECT_EQ(theirs.tileID, static_cast<int>(k + 1)) << "numbered in creation order";
      EXPECT_EQ(theirs.tileID, theirs.gameObject().GetComponent<LevelRoom>()->id);
      EXPECT_EQ(theirs.transform().Position(), mine.transform().Position());
      EXPECT_FLOAT_EQ(theirs.distanceToDangerCenter, mine.distanceToDangerCenter);
    }
  }
  // Start radius: the larger half-size plus 45.
  const float half = std::max(dungeon.Bounds().size.x, dungeon.Bounds().size.z) * 0.5f;
  // The radius shrinks by 1.5 a second from set-up, so the tolerance of 0.3 allows for 0.2 s
  // already run. With a larger side of 100 the start value is 50 + 45 = 95.
  EXPECT_NEAR(ann->zone.radius, half + 45.0f, 1.5f * 0.2f);
  // Each character stands on one of the level's player spawn points.
  for (int i = 0; i < m.Count(); ++i) {
    const Vec3 at = m.Local(m.C(i))->transform().Position();
    bool on_spawn = false;
    for (const Vec3& p : ann->local.spawnPoints) on_spawn |= glm::distance(p, at) < 0.5f;
    EXPECT_TRUE(on_spawn) << m.C(i).Name();
  }
  // The master's calls land on the same rooms everywhere.
  m.room.StepFor(40.0f, 0.05f);
  // Counted because the comparison below would also hold if no call had arrived and every tile
  // were still Normal.
  int changed = 0;
  for (std::size_t k = 0; k < ann->zone.tiles.size(); ++k) {
    const RoomTile::RoomState state = ann->zone.tiles[k]->State();
    changed += state != RoomTile::RoomState::Normal ? 1 : 0;
    for (int i = 1; i < m.Count(); ++i) EXPECT_EQ(m.Logic(m.C(i))->zone.tiles[k]->State(), state) << k;
  }
  EXPECT_GT(changed, 0);
}

TEST(GameRoomSceneTest, LosingTheConnectionLeadsBackToMain) {
  MatchRoom m({"Ann", "Ben", "Cid"});
  m.room.RegisterEverywhere([](Client& c) { c.scenes().Register("Main", [](Scene&) {}); });
  m.Start();
  Client& ben = m.C(1);
  // Read while Ben is still in the room, because outside it he has no player number.
  const int benNumber = m.Number(ben);
  LogCapture log;
  m.Net(ben).Disconnect();
  ASSERT_TRUE(m.room.StepUntil([&] { return ben.scene().Name() == "Main"; }));
  EXPECT_EQ(log.Count(LogLevel::Error, "Disconnected"), 1);
  // The others see Ben leave: flagged out at once.
  ASSERT_TRUE(m.room.StepUntil([&] { return m.LiveCountText(m.C(0)) == "2"; }));
  EXPECT_FALSE(m.Logic(m.C(2))->CheckPlayerAlive(benNumber));
  EXPECT_FALSE(m.MessageShown(m.C(0))) << "leaving is not a death";
  // One line each from Ann's and Cid's clients.
  EXPECT_EQ(log.Count(LogLevel::Info, "Player Disconnected: Ben"), 2);
}

TEST(GameRoomSceneTest, ControllerMadeWithoutAConnectionGoesToMain) {
  Client client;
  GameLayers::Name(client);
  PlayerPrefab::Register(client);
  client.scenes().Register("Main", [](Scene&) {});
  client.scenes().Register(GameRoomScene::kName, [](Scene& s) { GameRoomScene::Build(s); });
  // Loads at once, without a tick, so the controller can be looked up and called before its first
  // frame.
  client.scenes().LoadSceneNow(GameRoomScene::kName);
  GameRoomLogic* logic = client.scene().FindComponent<GameRoomLogic>();
  ASSERT_NE(logic, nullptr);
  // Outside a room this client has no player number: a gas death (killer -1) is nobody's kill.
  logic->PlayerKilled(-1, 3);
  EXPECT_EQ(logic->result.killed, 0);
  // A single tick is enough to leave. The controller goes with its scene, so logic must not be
  // used after this.
  client.Tick(0.02f);
  EXPECT_EQ(client.scene().Name(), "Main");
}

}  // namespace
}  // namespace gb::test
