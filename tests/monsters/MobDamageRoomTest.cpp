// Damage, death, removal and drops of monsters, with three clients in one room.
#include <gtest/gtest.h>

#include <set>

#include "MonsterFixture.h"
#include "characters/Actor.h"
#include "data/CoreDataManager.h"
#include "monsters/Mob.h"
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/CharacterController.h"
#include "rules/GameLayers.h"
#include "rules/HitAuthority.h"
#include "rules/RemoteCalls.h"
#include "rules/RoomTile.h"

namespace gb::test {
namespace {

// Hurts and kills monsters from chosen clients and checks what becomes of each client's copy. A
// hit made on one client goes out as a remote call and lowers the health of all copies; the one
// that brings it to zero or below starts the death, after which the body lies, sinks and is
// removed, and the master may drop an item. Some tests send the calls straight through the network
// view instead, to see what the receivers turn down. Tests step the room after each action, since
// the copies agree only once the calls have arrived.
class MobDamageRoomTest : public MonsterFixture {
 protected:
  void SetUp() override {
    // Stand-ins for the pickups a death drops: a networked object per name of the item table.
    m.room.RegisterEverywhere([](Client& c) {
      for (const std::string& name : CoreDataManager::Tables(c).itemPrefab.GetValues()) {
        // Keeps a prefab the client already has, and registers a name that occurs twice in the
        // table only once.
        if (!c.resources().HasPrefab(name)) {
          c.resources().RegisterPrefab(name, [](GameObject& root) { root.AddComponent<NetworkView>(); });
        }
      }
    });
    // Comes after the registration, so that every client can build a drop from the start of the
    // match.
    StartMatch();
  }
  int DroppedItems(Client& c) {
    int n = 0;
    for (const std::string& name : CoreDataManager::Tables(c).itemPrefab.GetValues()) {
      // Table names are paths, while objects are counted by their last part: "A/B" is looked up as
      // "B". Without a slash, rfind gives npos, and npos + 1 wraps to 0, which keeps the whole
      // name.
      n += CountNamed(c, name.substr(name.rfind('/') + 1));
    }
    return n;
  }
};

TEST_F(MobDamageRoomTest, PrefabIsAMonsterOnTheMonsterLayerInItsRoom) {
  const std::uint32_t id = SpawnMonster(Vec3(2.0f, 0.0f, 2.0f));
  for (Client* c : All()) {
    Mob* mob = MobOn(*c, id);
    ASSERT_NE(mob, nullptr) << c->Name();
    auto* body = mob->gameObject().GetComponent<CharacterController>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(mob->gameObject().Layer(), layers::kMonster) << "grenades search this layer";
    EXPECT_TRUE(body->Enabled());
    EXPECT_FLOAT_EQ(mob->health, 100.0f);
    EXPECT_EQ(mob->monsterID, -1000);
    // Each copy must find the tile of its own client's scene, not another client's.
    EXPECT_EQ(mob->StayRoom(), m.Tile(*c, 1)) << c->Name();
    // The monster is the sole listener here, which is why the death test can expect none to be
    // left.
    EXPECT_TRUE(m.Tile(*c, 1)->characterStays.HasListeners());
    EXPECT_EQ(ViewOn(*c, id)->OwnerNumber(), 0) << "a new monster belongs to the room";
  }
}

TEST_F(MobDamageRoomTest, TwoHitsOfSixtyKillOnEveryClientAndAThirdIsIgnored) {
  const std::uint32_t id = SpawnMonster(Vec3(2.0f, 0.0f, 2.0f));
  const int ben = m.Number(m.C(1));
  MobOn(m.C(1), id)->Hit(60.0f, ben);
  m.room.StepFor(0.1f, kDt);
  for (Client* c : All()) {
    EXPECT_FLOAT_EQ(MobOn(*c, id)->hp, 40.0f) << c->Name();
    EXPECT_FALSE(MobOn(*c, id)->Died());
  }
  // The second from another attacker, with a hit point and direction.
  MobOn(m.C(2), id)->Hit(60.0f, Vec3(0.0f, 1.0f, 0.5f), Vec3(0.0f, 0.0f, -1.0f), m.Number(m.C(2)));
  m.room.StepFor(0.1f, kDt);
  std::vector<int> poses;
  for (Client* c : All()) {
    Mob* mob = MobOn(*c, id);
    EXPECT_TRUE(mob->Died()) << c->Name();
    // Health is not clamped at zero: 100 - 60 = 40, then 40 - 60 = -20.
    EXPECT_FLOAT_EQ(mob->hp, -20.0f);
    auto* animator = mob->gameObject().GetComponent<Animator>();
    EXPECT_EQ(animator->TriggerCount("Death"), 1) << c->Name();
    const int pose = animator->GetInteger("DeathRnd");
    EXPECT_GE(pose, 0);
    EXPECT_LE(pose, 4);
    EXPECT_FALSE(mob->gameObject().GetComponent<CharacterController>()->Enabled()) << "a body blocks no shot";
    EXPECT_FALSE(m.Tile(*c, 1)->characterStays.HasListeners()) << "the dead stop listening in their room";
    EXPECT_EQ(mob->StayRoom(), nullptr);
  }
  // Ben's own client credits Ben, as with the first hit, which was accepted; so only the death can
  // be the reason it has no effect. Taken, it would leave -80.
  MobOn(m.C(1), id)->Hit(60.0f, ben);
  m.room.StepFor(0.1f, kDt);
  for (Client* c : All()) {
    EXPECT_FLOAT_EQ(MobOn(*c, id)->hp, -20.0f) << "a body takes no more hits";
    EXPECT_EQ(MobOn(*c, id)->gameObject().GetComponent<Animator>()->TriggerCount("Death"), 1);
  }
}

TEST_F(MobDamageRoomTest, ANegativeHitHealsNobody) {
  const std::uint32_t id = SpawnMonster(Vec3(2.0f, 0.0f, 2.0f));
  MobOn(m.C(0), id)->Hit(30.0f, 1);
  // Goes past Mob::Hit, so a check made only in that method would not stop it. Were it applied,
  // health would rise from 70 to 120 instead of staying at 70.
  ViewOn(m.C(2), id)
      ->RpcWithValues(std::string(calls::monster::Hit::kName), RpcTarget::All,
                      NetValues{-50.0f, Vec3(0.0f), Vec3(0.0f), 3});
  m.room.StepFor(0.1f, kDt);
  for (Client* c : All()) EXPECT_FLOAT_EQ(MobOn(*c, id)->hp, 70.0f) << c->Name();
}

TEST_F(MobDamageRoomTest, AHitCreditedToAnotherPlayerOrToNoPlayerIsRefusedEverywhere) {
  const std::uint32_t id = SpawnMonster(Vec3(2.0f, 0.0f, 2.0f));
  // Cid's client claims shots of Ann's, of the gas and of a monster.
  for (int killer : {m.Number(m.C(0)), -1, -1000}) {
    // RpcTarget::All includes the sender, so Cid's own client must refuse the claims too and also
    // count three. If all were taken, health would be 100 - 3 * 30 = 10.
    ViewOn(m.C(2), id)->Send<calls::monster::Hit>(RpcTarget::All, 30.0f, Vec3(0.0f), Vec3(0.0f, 0.0f, -1.0f), killer);
  }
  m.room.StepFor(0.1f, kDt);
  for (Client* c : All()) {
    EXPECT_FLOAT_EQ(MobOn(*c, id)->hp, 100.0f) << c->Name();
    EXPECT_EQ(HitAuthority::Of(*c).Refused(), 3) << c->Name();
  }
}

TEST_F(MobDamageRoomTest, AMonsterKilledBeforeAnyoneTargetedItIsRemovedByTheMaster) {
  const std::uint32_t id = SpawnMonster(Vec3(2.0f, 0.0f, 2.0f));
  const float startY = MobOn(m.C(1), id)->transform().Position().y;
  MobOn(m.C(1), id)->Hit(500.0f, m.Number(m.C(1)));
  // No SetTarget came before, so the room still owns the monster and no player's client drives it.
  // At 2 s the body lies at its old height, at 3.5 s it has sunk, and by 5.5 s it must be gone.
  m.room.StepFor(2.0f, kDt);
  for (Client* c : All()) {
    ASSERT_NE(MobOn(*c, id), nullptr) << "it lies for a while first";
    EXPECT_FLOAT_EQ(MobOn(*c, id)->transform().Position().y, startY);
  }
  m.room.StepFor(1.5f, kDt);
  for (Client* c : All()) EXPECT_LT(MobOn(*c, id)->transform().Position().y, startY - 0.2f) << "then sinks";
  EXPECT_TRUE(m.room.StepUntil(
      [&] {
        for (Client* c : All()) {
          if (MobOn(*c, id) != nullptr) return false;
        }
        return true;
      },
      2.0f))
      << "and is gone everywhere about a second later";
}

TEST_F(MobDamageRoomTest, ADeadMonsterWhoseDriverLeftIsRemovedByTheMaster) {
  const std::uint32_t id = SpawnMonster(Vec3(2.0f, 0.0f, 2.0f));
  MobOn(m.C(2), id)->SetTarget(m.Local(m.C(2)));
  m.room.StepFor(0.2f, kDt);
  MobOn(m.C(2), id)->Hit(500.0f, m.Number(m.C(2)));
  m.room.StepFor(0.2f, kDt);
  // Cid leaves 0.2 s after the kill, while the body still lies there, so its removal is left to
  // those who stay.
  m.room.RemoveClient(m.C(2));
  EXPECT_TRUE(m.room.StepUntil([&] { return MobOn(m.C(0), id) == nullptr && MobOn(m.C(1), id) == nullptr; }, 6.0f));
}

TEST_F(MobDamageRoomTest, AMonsterWhoseDriverLeftCanBeTargetedAgain) {
  const std::uint32_t id = SpawnMonster(Vec3(2.0f, 0.0f, 2.0f));
  MobOn(m.C(2), id)->SetTarget(m.Local(m.C(2)));
  m.room.StepFor(0.2f, kDt);
  // Makes sure Cid really was the driver; otherwise the wait for owner 0 below would prove
  // nothing.
  ASSERT_EQ(ViewOn(m.C(0), id)->OwnerNumber(), m.Number(m.C(2)));
  m.room.RemoveClient(m.C(2));
  ASSERT_TRUE(m.room.StepUntil([&] { return ViewOn(m.C(0), id)->OwnerNumber() == 0; }));
  m.room.StepFor(0.2f, kDt);
  // Cid's client has left the room, so only the two that remain are asked.
  for (Client* c : {&m.C(0), &m.C(1)}) {
    EXPECT_EQ(MobOn(*c, id)->targetPlayerID, -1) << c->Name() << ": the departed target is dropped";
  }
  MobOn(m.C(1), id)->SetTarget(m.Local(m.C(1)));
  m.room.StepFor(0.2f, kDt);
  EXPECT_EQ(ViewOn(m.C(0), id)->OwnerNumber(), m.Number(m.C(1)));
  EXPECT_EQ(MobOn(m.C(0), id)->targetPlayerID, m.Number(m.C(1)));
}

TEST_F(MobDamageRoomTest, ShotsAreTakenOnlyFromTheDriverAndOnlyWhenTheyGoSomewhere) {
  const std::uint32_t id = SpawnMonster(Vec3(2.0f, 0.0f, 2.0f));
  // Ben drives it; it fires no shot of its own during the test.
  MobOn(m.C(1), id)->fireInterval = 1000.0f;
  MobOn(m.C(1), id)->SetTarget(m.Local(m.C(1)));
  m.room.StepFor(0.2f, kDt);
  struct Case {
    int sender;
    Vec3 dir;
    int shots;
  };
  // Chest height above the monster, where its own shots start.
  const Vec3 from(2.0f, 1.1f, 2.0f);
  // Cid is refused as he does not drive, and Ben's first shot because straight up has no level
  // part to fly along. The accepted shot comes last: it may fly for seconds and would be counted
  // in a later case.
  for (const Case& c :
       {Case{2, Vec3(1.0f, 0.0f, 0.0f), 0}, Case{1, Vec3(0.0f, 1.0f, 0.0f), 0}, Case{1, Vec3(1.0f, 0.0f, 0.0f), 1}}) {
    SCOPED_TRACE(c.sender);
    m.room.StepFor(0.5f, kDt);
    ViewOn(m.C(c.sender), id)->Send<calls::monster::FireProjectile>(RpcTarget::All, 1900, 10, from, c.dir);
    m.room.StepFor(0.1f, kDt);
    for (Client* viewer : All()) EXPECT_EQ(ShotsInFlight(*viewer), c.shots) << viewer->Name();
  }
}

TEST_F(MobDamageRoomTest, TheMasterDropsAnItemForADeathOnlyWhenTheDrawIsAboveTheChance) {
  struct Case {
    float draw;
    bool drops;
  };
  // The draw must be strictly above the chance: 0.3 drops nothing, 0.30001 does. A higher chance
  // value therefore means fewer drops.
  for (const Case& c : {Case{0.0f, false}, Case{0.3f, false}, Case{0.30001f, true}, Case{1.0f, true}}) {
    EXPECT_EQ(Mob::DropsItem(c.draw, ConstData::MobDropItemChance), c.drops) << c.draw;
  }
  // Every death drops (chance below every draw but 0) or none does (chance 1).
  for (float chance : {-1.0f, 1.0f}) {
    SCOPED_TRACE(chance);
    const std::uint32_t id = SpawnMonster(Vec3(2.0f, 0.0f, 2.0f));
    // Set on every copy, so the outcome is the same whichever client draws; a second client
    // drawing as well would show up as a second item.
    for (Client* c : All()) MobOn(*c, id)->dropItemChance = chance;
    // The first round's item still lies there in the second, so only the difference counts: 1 - 0
    // = 1 with chance -1, then 1 - 1 = 0 with chance 1.
    const int before = DroppedItems(m.C(1));
    // Killed by Ben: the drop is still the master's, once.
    MobOn(m.C(1), id)->Hit(200.0f, m.Number(m.C(1)));
    m.room.StepFor(0.3f, kDt);
    for (Client* c : All()) EXPECT_EQ(DroppedItems(*c) - before, chance < 0.0f ? 1 : 0) << c->Name();
  }
}

}  // namespace
}  // namespace gb::test
