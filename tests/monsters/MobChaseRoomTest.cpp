// Monsters chasing, shooting and giving up, with three clients on a generated level (its
// navigation mesh built by the match set-up). Ben is the target; Ann is the master.
#include <gtest/gtest.h>

#include <cmath>

#include "MonsterFixture.h"
#include "characters/Actor.h"
#include "monsters/Mob.h"
#include "monsters/MonsterProjectileBullet.h"
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "rules/RoomTile.h"

namespace gb::test {
namespace {

// Follows one monster's chase on three clients at once. Each test places the players in rooms,
// spawns the monster and, where there is a chase, calls SetTarget on the target's own client; the
// monster's network view then passes to that client, which plans the path while the other copies
// follow over the network. The tests step the room for set times and compare the clients' copies:
// who owns the monster, whom it targets, where it stands and what it fires. A change needs a few
// steps to reach the others, so checks on them come after more stepping.
MatchLevel Generated() {
  MatchLevel level;
  level.seed = 7;
  return level;
}

class MobChaseRoomTest : public MonsterFixture {
 protected:
  // The distances and waiting times in these tests are fitted to this one level; another seed may
  // need other numbers.
  MobChaseRoomTest() : MonsterFixture(Generated()) {}

  void SetUp() override {
    StartMatch();
    // Ann and Cid wait in room 2, Ben in room 1 with the monster.
    Place(m.C(0), RoomSpot(2, 0));
    Place(m.C(2), RoomSpot(2, 1));
    Place(m.C(1), RoomSpot(1, 0));
    // Spawned last: StartMatch leaves everyone in room 1, so Ann and Cid must be out before there
    // is a monster to meet.
    id = SpawnMonster(MonsterSpot(1));
  }
  Client& ann() { return m.C(0); }
  Client& ben() { return m.C(1); }
  Client& cid() { return m.C(2); }
  // The room's n-th player spawn point.
  Vec3 RoomSpot(int tile_id, int n) {
    const auto& spots = m.Tile(ann(), tile_id)->playerSpawnPoints;
    return spots.at(static_cast<std::size_t>(n))->transform().Position();
  }
  Vec3 MonsterSpot(int tile_id) { return m.Tile(ann(), tile_id)->monsterSpawnPoints.at(0)->transform().Position(); }
  // Moves `owner`'s character; its copies follow and every client sees which room it is in.
  void Place(Client& owner, const Vec3& at) {
    m.Local(owner)->transform().SetPosition(at);
    // These 0.3 s count as time spent at the new place, which matters to the tests of the
    // three-second limit.
    m.room.StepFor(0.3f, kDt);
  }
  Mob* On(Client& c) { return MobOn(c, id); }
  float DistanceToBen(Client& c) {
    // Both positions come from `c`'s own scene, so asking each client also checks that its copies
    // kept up.
    return glm::distance(On(c)->transform().Position(), m.ActorOn(c, ben())->transform().Position());
  }
  void TargetBen() {
    // Called on Ben's client with his local character, because the caller's client becomes the
    // driver; the steps after it let the others learn of it.
    On(ben())->SetTarget(m.Local(ben()));
    m.room.StepFor(0.2f, kDt);
  }

  std::uint32_t id = 0;
};

TEST_F(MobChaseRoomTest, AnUntargetedMonsterStandsStillOnEveryClientAndFiresNothing) {
  // Ben leaves too: nobody stands in the monster's room.
  Place(ben(), RoomSpot(2, 2));
  const Vec3 start = On(ann())->transform().Position();
  int shots = 0;
  // Three seconds, counted frame by frame so that a shot that ends early is not missed.
  for (int i = 0; i < 150; ++i) {
    m.room.Step(kDt);
    for (Client* c : All()) shots += ShotsInFlight(*c);
  }
  EXPECT_EQ(shots, 0);
  for (Client* c : All()) {
    EXPECT_LT(glm::distance(On(*c)->transform().Position(), start), 1e-3f) << c->Name();
    EXPECT_FALSE(On(*c)->gameObject().GetComponent<Animator>()->GetBool("Run"));
    EXPECT_EQ(On(*c)->targetPlayerID, -1);
    EXPECT_FALSE(On(*c)->Drives()) << c->Name() << ": nobody drives a room-owned monster";
    EXPECT_FLOAT_EQ(m.ActorOn(*c, ben())->hp, 100.0f);
  }
}

TEST_F(MobChaseRoomTest, TheTargetsClientDrivesTheChaseAndItsShotsHurtTheTargetOnEveryClient) {
  const float before = DistanceToBen(ann());
  // Must stay above the 2.2 checked at the end, or the monster could pass without walking.
  ASSERT_GT(before, 3.0f) << "the spots must be apart for a chase";
  TargetBen();
  for (Client* c : All()) {
    EXPECT_EQ(ViewOn(*c, id)->OwnerNumber(), m.Number(ben())) << c->Name();
    EXPECT_EQ(On(*c)->targetPlayerID, m.Number(ben())) << c->Name();
    EXPECT_EQ(On(*c)->Drives(), c == &ben()) << c->Name();
  }
  bool ranEverywhere[3] = {false, false, false};
  // About 10 units of path at a walking speed of 2.6.
  for (int i = 0; i < 250; ++i) {
    m.room.Step(kDt);
    for (int k = 0; k < 3; ++k) {
      // Latched over the whole run, since the monster stops running once it is in reach and the
      // flag may be false at the end.
      ranEverywhere[k] |= On(m.C(k))->gameObject().GetComponent<Animator>()->GetBool("Run");
    }
  }
  for (int k = 0; k < 3; ++k) {
    Client& c = m.C(k);
    EXPECT_TRUE(ranEverywhere[k]) << c.Name() << " sees it run";
    EXPECT_LT(DistanceToBen(c), 2.2f) << c.Name() << ": it closes in, on every copy";
    EXPECT_FALSE(On(c)->gameObject().GetComponent<NavMeshAgent>()->hasPath() && &c != &ben())
        << "only the driver plans";
  }
  const float hp = m.Local(ben())->hp;
  EXPECT_LT(hp, 100.0f) << "it shoots, also while it stands";
  // A loss of 30, say, gives fmod(30, 10) = 0; whole numbers this small are exact in a float, so
  // the comparison needs no tolerance.
  EXPECT_EQ(std::fmod(100.0f - hp, 10.0f), 0.0f) << "each shot hurts once, by its own client";
  for (Client* c : All()) EXPECT_FLOAT_EQ(m.ActorOn(*c, ben())->hp, hp) << c->Name();
}

TEST_F(MobChaseRoomTest, WithinReachItStandsFacesTheTargetAndFiresLevelShots) {
  TargetBen();
  m.room.StepFor(4.0f, kDt);
  Mob* mob = On(ben());
  const Vec3 body = mob->transform().Position();
  m.room.StepFor(1.0f, kDt);
  EXPECT_LT(glm::distance(mob->transform().Position(), body), 0.05f) << "within its reach it stands";
  EXPECT_FALSE(mob->gameObject().GetComponent<Animator>()->GetBool("Run"));
  const Vec3 toBen = m.Local(ben())->transform().Position() - mob->transform().Position();
  const Vec3 facing = mob->transform().Forward();
  // Height is left out, as the monster only turns about the upright axis; 0.95 allows it to be
  // about 18 degrees off.
  EXPECT_GT(glm::dot(glm::normalize(Vec3(toBen.x, 0.0f, toBen.z)), facing), 0.95f);
  EXPECT_NEAR(facing.y, 0.0f, 1e-4f) << "upright";
  int seen = 0;
  for (int i = 0; i < 100; ++i) {
    m.room.Step(kDt);
    // Looks on Cid's client, who neither drives the monster nor is its target, so the shots must
    // reach a mere onlooker. A shot counts once for each frame it flies.
    for (MonsterProjectileBullet* b : cid().scene().FindComponents<MonsterProjectileBullet>()) {
      if (!b->InFlight()) continue;
      ++seen;
      EXPECT_NEAR(b->transform().Forward().y, 0.0f, 1e-4f) << "shots fly level";
      EXPECT_EQ(b->playerID, -1000);
    }
  }
  EXPECT_GT(seen, 0) << "it keeps firing while it stands";
}

TEST_F(MobChaseRoomTest, ATargetBackWithinThreeSecondsIsStillChasedLongerIsGivenUp) {
  TargetBen();
  const int benNo = m.Number(ben());
  Place(ben(), RoomSpot(2, 2));  // 0.3 s
  m.room.StepFor(1.5f, kDt);
  Place(ben(), RoomSpot(1, 0));
  // Ben was away for 0.3 + 1.5 = 1.8 s. By the end of this wait 3.6 s have passed since he left,
  // so the limit must not run on after his return.
  m.room.StepFor(1.5f, kDt);
  for (Client* c : All()) EXPECT_EQ(On(*c)->targetPlayerID, benNo) << c->Name() << ": back in time";

  Place(ben(), RoomSpot(2, 2));
  // Absences do not add up: with the earlier 1.8 s, these 2.8 s would be past the limit already.
  // The next 0.4 s bring this absence alone to 3.2 s.
  m.room.StepFor(2.5f, kDt);
  EXPECT_EQ(On(ben())->targetPlayerID, benNo) << "2.8 s out: still chasing";
  m.room.StepFor(0.4f, kDt);
  EXPECT_EQ(On(ben())->targetPlayerID, -1) << "3 s out: given up";
  m.room.StepFor(0.2f, kDt);
  for (Client* c : All()) {
    EXPECT_EQ(On(*c)->targetPlayerID, -1) << c->Name();
    EXPECT_EQ(ViewOn(*c, id)->OwnerNumber(), benNo) << c->Name() << ": Ben keeps driving it";
  }
  ASSERT_TRUE(m.room.StepUntil(
      [&] {
        return glm::distance(On(cid())->transform().Position(), On(cid())->StartPosition()) <
               On(cid())->minDistance + 0.1f;
      },
      8.0f))
      << "it walks home";
  const int shotsBefore = ShotsInFlight(ann());
  m.room.StepFor(2.0f, kDt);
  // At most, not equal: shots already flying may end meanwhile, but none may be added.
  EXPECT_LE(ShotsInFlight(ann()), shotsBefore) << "no target, no shots";
}

TEST_F(MobChaseRoomTest, ADeadTargetIsDroppedInTheSameFrame) {
  TargetBen();
  m.room.StepFor(0.5f, kDt);
  m.Local(ben())->Hit(1000.0f, Actor::Gas, -1);
  // Hits come back through the server, so the death lands in one of the next steps.
  ASSERT_TRUE(m.room.StepUntil([&] { return m.Local(ben())->Died(); }, 1.0f, kDt));
  ben().Tick(kDt);  // Ben's next frame, the first that surely knows of the death
  EXPECT_EQ(On(ben())->targetPlayerID, -1);
  EXPECT_EQ(On(ben())->TargetPlayer(), nullptr);
  // Only Ben's client was ticked above, so the others hear of the dropped target during these
  // steps.
  m.room.StepFor(0.3f, kDt);
  for (Client* c : All()) EXPECT_EQ(On(*c)->targetPlayerID, -1) << c->Name();
}

TEST_F(MobChaseRoomTest, AnotherPlayerInTheRoomTakesOverAMonsterThatGaveUp) {
  TargetBen();
  Place(ben(), RoomSpot(2, 2));
  m.room.StepFor(3.5f, kDt);
  ASSERT_EQ(On(cid())->targetPlayerID, -1);
  Place(cid(), RoomSpot(1, 1));
  // Ben's client still owns the monster after giving up, so this must take it over from another
  // player, not from the room.
  On(cid())->SetTarget(m.Local(cid()));
  m.room.StepFor(0.3f, kDt);
  for (Client* c : All()) {
    EXPECT_EQ(ViewOn(*c, id)->OwnerNumber(), m.Number(cid())) << c->Name();
    EXPECT_EQ(On(*c)->targetPlayerID, m.Number(cid())) << c->Name();
  }
}

}  // namespace
}  // namespace gb::test
