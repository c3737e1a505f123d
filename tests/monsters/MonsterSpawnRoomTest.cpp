// Monster waves with three clients: who creates them, how many, and what a change of
// master does to the schedule and the count.
#include <gtest/gtest.h>

#include "MonsterFixture.h"
#include "match/GameRoomLogic.h"
#include "monsters/GameMonsterManager.h"
#include "monsters/Mob.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"

namespace gb::test {
namespace {

class MonsterSpawnRoomTest : public MonsterFixture {
 protected:
  // Waves 1 s after the start and then every 2 s, `per_wave` at a time, at most `slots`.
  void Schedule(int per_wave, int slots) {
    m.configure = [per_wave, slots](GameRoomLogic& logic) {
      GameMonsterManager& spawner = *logic.links.monsterManager;
      spawner.spawnStartDelay = 1.0f;
      spawner.spawnInterval = 2.0f;
      spawner.maxZombiePerSpawm = per_wave;
      spawner.maxZombieCount = slots;
    };
  }
  GameMonsterManager& Spawner(Client& c) { return *m.Logic(c)->links.monsterManager; }
  // The hand-placed room has no monster spawn points: every client gets two in room 1.
  void GiveSpawnPoints() {
    for (Client* c : All()) Spawner(*c).monsterSpawnPoints = {Vec3(3.0f, 0.0f, 3.0f), Vec3(-3.0f, 0.0f, 3.0f)};
  }
  int Monsters(Client& c) { return static_cast<int>(c.scene().FindComponents<Mob>(true).size()); }
  // Steps to `seconds` after the master's set-up.
  void RunTo(double seconds) {
    const double until = m.setUpTime.at("Ann") + seconds;
    while (m.room.Network().Now() < until - 1e-6) m.room.Step(kDt);
  }
};

TEST_F(MonsterSpawnRoomTest, OnlyTheMasterCreatesWavesAtTheLevelsSpawnPoints) {
  Schedule(3, 40);
  StartMatch();
  GiveSpawnPoints();
  RunTo(0.9);
  for (Client* c : All()) EXPECT_EQ(Monsters(*c), 0) << "no wave before the start delay";
  RunTo(1.3);
  for (Client* c : All()) EXPECT_EQ(Monsters(*c), 3) << c->Name();
  EXPECT_EQ(Spawner(m.C(0)).TakenSlots(), 3);
  EXPECT_EQ(Spawner(m.C(1)).TakenSlots(), 0) << "waves on a client that is not the master create nothing";
  EXPECT_EQ(Spawner(m.C(2)).TakenSlots(), 0);
  for (Mob* mob : m.C(2).scene().FindComponents<Mob>(true)) {
    const Vec3 at = mob->StartPosition();
    EXPECT_TRUE(glm::distance(at, Vec3(3.0f, 0.0f, 3.0f)) < 0.1f || glm::distance(at, Vec3(-3.0f, 0.0f, 3.0f)) < 0.1f);
  }
  RunTo(3.3);
  for (Client* c : All()) EXPECT_EQ(Monsters(*c), 6) << c->Name() << ": a second wave two seconds later";
}

TEST_F(MonsterSpawnRoomTest, NoSpawnPointsNoMonsters) {
  Schedule(10, 40);
  StartMatch();
  RunTo(5.5);
  for (Client* c : All()) EXPECT_EQ(Monsters(*c), 0) << c->Name();
}

TEST_F(MonsterSpawnRoomTest, AWaveFillsOnlyTheFreeSlots) {
  Schedule(35, 40);
  StartMatch();
  GiveSpawnPoints();
  RunTo(1.3);
  ASSERT_EQ(Spawner(m.C(0)).TakenSlots(), 35);
  Spawner(m.C(0)).maxZombiePerSpawm = 10;
  RunTo(3.3);
  EXPECT_EQ(Spawner(m.C(0)).TakenSlots(), 40) << "35 taken, 10 per wave: 5 made";
  for (Client* c : All()) EXPECT_EQ(Monsters(*c), 40) << c->Name();
  RunTo(5.3);
  EXPECT_EQ(Monsters(m.C(1)), 40) << "a full table makes none";
}

TEST_F(MonsterSpawnRoomTest, AFailedCreationLeavesItsSlotFreeAndAKilledMonstersSlotComesFree) {
  Schedule(2, 2);
  StartMatch();
  GiveSpawnPoints();
  Spawner(m.C(0)).monsterPrefabName = "Monsters/NoSuchMonster";
  RunTo(1.3);
  EXPECT_EQ(Spawner(m.C(0)).TakenSlots(), 0);
  Spawner(m.C(0)).monsterPrefabName = "Monsters/Monster001";
  RunTo(3.3);
  ASSERT_EQ(Spawner(m.C(0)).TakenSlots(), 2);
  // Killed before anyone targeted it: it is removed all the same, and its slot is free again.
  m.C(1).scene().FindComponents<Mob>(true).front()->Hit(1000.0f, m.Number(m.C(1)));
  RunTo(5.3);
  EXPECT_EQ(Spawner(m.C(0)).TakenSlots(), 2) << "it lies and sinks first";
  RunTo(7.7);
  EXPECT_EQ(Spawner(m.C(0)).TakenSlots(), 1) << "removed about four seconds after its death";
  RunTo(9.3);
  EXPECT_EQ(Spawner(m.C(0)).TakenSlots(), 2) << "the next wave fills it";
  for (Client* c : All()) EXPECT_EQ(Monsters(*c), 2) << c->Name();
}

TEST_F(MonsterSpawnRoomTest, ANewMasterKeepsTheScheduleAndCountsTheMonstersAlive) {
  Schedule(4, 10);
  StartMatch();
  GiveSpawnPoints();
  RunTo(1.3);
  ASSERT_EQ(Monsters(m.C(1)), 4);
  RunTo(1.6);
  const double annsSchedule = m.setUpTime.at("Ann");
  m.room.RemoveClient(m.C(0));
  ASSERT_TRUE(m.room.StepUntil([&] { return m.Net(m.C(1)).IsMasterClient(); }));
  // Ben's own timer started later than Ann's; he goes on with hers, no wave of his own now.
  const double next = m.room.Network().Now() + Spawner(m.C(1)).SpawnTimer();
  EXPECT_NEAR(next, annsSchedule + 3.0, 0.15);
  m.room.StepFor(1.2f, kDt);
  EXPECT_EQ(Monsters(m.C(1)), 4) << "no second wave right after the change";
  while (m.room.Network().Now() < next + 0.2) m.room.Step(kDt);
  EXPECT_EQ(Monsters(m.C(1)), 8);
  EXPECT_EQ(Monsters(m.C(2)), 8);
  m.room.StepFor(2.0f, kDt);
  EXPECT_EQ(Monsters(m.C(1)), 10) << "the monsters Ann made count against Ben's table";
  EXPECT_EQ(Spawner(m.C(1)).TakenSlots(), 10);
}

}  // namespace
}  // namespace gb::test
