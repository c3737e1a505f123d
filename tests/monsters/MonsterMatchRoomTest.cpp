// Monsters in a whole match of three clients, the characters with their controllers: waves
// come, the monsters in Ben's room chase and shoot him, die to his gun on every client,
// drop their items, and give their spawner slots back.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "characters/Actor.h"
#include "characters/GameInput.h"
#include "content/LaserGunPrefab.h"
#include "match/GameRoomLogic.h"
#include "monsters/GameMonsterManager.h"
#include "monsters/Mob.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "rules/RoomTile.h"
#include "support/MatchRoom.h"
#include "weapons/Item.h"

namespace gb::test {
namespace {

constexpr float kDt = 0.02f;

MatchLevel Generated() {
  MatchLevel level;
  level.seed = 7;
  return level;
}

// The weapon Ben fights back with: the laser (a beam that gathers damage) or the rifle
// (pooled projectiles).
class MonsterMatchRoomTest : public ::testing::TestWithParam<int> {
 protected:
  MonsterMatchRoomTest() {
    m.configure = [](GameRoomLogic& logic) {
      GameMonsterManager& spawner = *logic.links.monsterManager;
      spawner.spawnStartDelay = 1.0f;
      spawner.spawnInterval = 4.0f;
      spawner.maxZombiePerSpawm = 2;
      spawner.maxZombieCount = 2;
    };
  }
  Client& ann() { return m.C(0); }
  Client& ben() { return m.C(1); }
  Client& cid() { return m.C(2); }
  std::vector<Client*> All() { return {&ann(), &ben(), &cid()}; }
  Vec3 RoomSpot(int tile_id, int n) {
    return m.Tile(ann(), tile_id)->playerSpawnPoints.at(static_cast<std::size_t>(n))->transform().Position();
  }
  void Place(Client& owner, const Vec3& at) {
    m.Local(owner)->transform().SetPosition(at);
    m.room.StepFor(0.3f, kDt);
  }
  std::vector<Mob*> Mobs(Client& c) { return c.scene().FindComponents<Mob>(true); }
  int Items(Client& c) { return static_cast<int>(c.scene().FindComponents<Item>(true).size()); }
  GameMonsterManager& Spawner(Client& c) { return *m.Logic(c)->links.monsterManager; }
  // Ben aims at the nearest living monster as a player does, with the aim stick: his
  // controller turns him and holds the trigger (the laser follows his facing).
  bool AimAtNearestMonster() {
    Actor* me = m.Local(ben());
    Mob* nearest = nullptr;
    for (Mob* mob : Mobs(ben())) {
      if (mob->Died()) continue;
      const float d = glm::distance(mob->transform().Position(), me->transform().Position());
      if (nearest == nullptr || d < glm::distance(nearest->transform().Position(), me->transform().Position())) {
        nearest = mob;
      }
    }
    GameInput& input = GameInput::Of(ben());
    if (nearest == nullptr) {
      input.ReleaseAll();
      return false;
    }
    Vec3 to = nearest->transform().Position() - me->transform().Position();
    to.y = 0.0f;
    to = glm::normalize(to);
    input.SetAxis(GameInput::InputAxis::AimX, to.x);
    input.SetAxis(GameInput::InputAxis::AimY, to.z);
    return true;
  }

  MatchRoom m{{"Ann", "Ben", "Cid"}, Generated()};
};

TEST_P(MonsterMatchRoomTest, WavesChaseAndShootThePlayerInTheirRoomDieToHisGunDropItemsAndFreeTheirSlots) {
  m.Start();
  // Only room 1 gets monsters; Ben waits there, Ann and Cid in room 2.
  std::vector<Vec3> roomOne;
  for (const Ref<GameObject>& p : m.Tile(ann(), 1)->monsterSpawnPoints) roomOne.push_back(p->transform().Position());
  for (Client* c : All()) Spawner(*c).monsterSpawnPoints = roomOne;
  Place(ann(), RoomSpot(2, 0));
  Place(cid(), RoomSpot(2, 1));
  Place(ben(), RoomSpot(1, 0));
  m.Local(ben())->immortal = true;  // he must live to shoot back
  m.Local(ben())->GetGun(m.Local(ben())->GetFreeGunSlot(), GetParam(), 200);

  ASSERT_TRUE(m.room.StepUntil(
      [&] {
        for (Client* c : All()) {
          if (Mobs(*c).size() != 2) return false;
        }
        return true;
      },
      3.0f))
      << "the first wave";
  const int itemsBefore = Items(cid());
  for (Mob* mob : Mobs(ann())) mob->dropItemChance = -1.0f;  // the master's draw: always a drop

  // Ben's controller hands them to him; they come at him and shoot.
  ASSERT_TRUE(m.room.StepUntil(
      [&] {
        for (Client* c : All()) {
          for (Mob* mob : Mobs(*c)) {
            if (mob->netView->OwnerNumber() != m.Number(ben()) || mob->targetPlayerID != m.Number(ben())) return false;
          }
        }
        return true;
      },
      2.0f))
      << "both chase Ben, driven by his client";
  ASSERT_TRUE(m.room.StepUntil([&] { return m.Local(ben())->hp < 100.0f; }, 6.0f)) << "and hit him";
  m.room.StepFor(0.2f, kDt);
  for (Client* c : All()) EXPECT_FLOAT_EQ(m.ActorOn(*c, ben())->hp, m.Local(ben())->hp) << c->Name();

  // Ben fires back until both are dead; every client sees each die.
  std::map<std::uint32_t, std::set<std::string>> seenDead;
  ASSERT_TRUE(m.room.StepUntil(
      [&] {
        AimAtNearestMonster();
        for (Client* c : All()) {
          for (Mob* mob : Mobs(*c)) {
            if (mob->Died()) seenDead[mob->netView->ViewId()].insert(c->Name());
          }
        }
        if (seenDead.size() < 2) return false;
        for (const auto& [id, who] : seenDead) {
          if (who.size() != 3) return false;
        }
        return true;
      },
      12.0f))
      << "both die to his gun on every client";
  GameInput::Of(ben()).ReleaseAll();
  m.room.StepFor(0.3f, kDt);
  for (Client* c : All()) EXPECT_EQ(Items(*c) - itemsBefore, 2) << c->Name() << ": one drop each";

  // Removed after lying and sinking; the slots come free and the next wave refills them.
  ASSERT_TRUE(m.room.StepUntil(
      [&] {
        for (Client* c : All()) {
          for (Mob* mob : Mobs(*c)) {
            if (mob->Died()) return false;
          }
        }
        return Spawner(ann()).TakenSlots() < 2;
      },
      6.0f))
      << "the bodies go from every client and their slots come free";
  ASSERT_TRUE(m.room.StepUntil(
      [&] {
        int alive = 0;
        for (Mob* mob : Mobs(ann())) alive += mob->Died() ? 0 : 1;
        return alive == 2;
      },
      9.0f))
      << "later waves fill them again";
  EXPECT_EQ(Spawner(ann()).TakenSlots(), 2);
  m.room.StepFor(0.2f, kDt);
  for (Client* c : All()) EXPECT_EQ(Mobs(*c).size(), 2u) << c->Name();
}

constexpr int kRifle = 2;
INSTANTIATE_TEST_SUITE_P(Weapons, MonsterMatchRoomTest, ::testing::Values(LaserGunPrefab::kLaser.gunID, kRifle),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == kRifle ? std::string("Rifle") : std::string("Laser");
                         });

}  // namespace
}  // namespace gb::test
