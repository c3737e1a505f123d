#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/Actor.h"
#include "characters/ActorManager.h"
#include "common/ConstData.h"
#include "common/KillerId.h"
#include "content/PlayerPrefab.h"
#include "content/WeaponTable.h"
#include "data/CoreDataManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RemoteCallRefusals.h"
#include "platform/physics/CharacterController.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "rules/GameLayers.h"
#include "rules/HitAuthority.h"
#include "rules/HitPlausibility.h"
#include "rules/RemoteCalls.h"
#include "rules/RoomTile.h"
#include "support/LogCapture.h"
#include "support/MatchRoom.h"
#include "support/RoomFixture.h"

namespace gb::test {
namespace {

// Characters of three (or four) clients in a plain arena scene with two rooms side by
// side, without a match controller, so only the character's own rules act.
void BuildArena(Scene& scene) {
  for (int i = 0; i < 2; ++i) {
    AddRoomTile(scene, "Room" + std::to_string(i + 1), nullptr, Vec3(20.0f * static_cast<float>(i), 0.0f, 0.0f));
  }
}

class ActorRoomTest : public ::testing::Test {
 protected:
  ActorRoomTest() {
    room.RegisterEverywhere([](Client& c) {
      GameLayers::Name(c);
      PlayerPrefab::Register(c);
      EXPECT_TRUE(CoreDataManager::Init(c));
      c.scenes().Register("Arena", BuildArena);
    });
    for (Client* c : {&a, &b, &c}) {
      EXPECT_TRUE(room.ConnectAndJoin(*c));
      Actor::Events(*c).DieEventDelegate.Add([this, c](int killer, int dead) { deaths.push_back({c, killer, dead}); });
    }
    room.Net(a).LoadLevel("Arena");
    EXPECT_TRUE(room.StepUntil([&] { return b.scene().Name() == "Arena" && c.scene().Name() == "Arena"; }));
    for (Client* c : {&a, &b, &c}) Spawn(*c);
    EXPECT_TRUE(room.StepUntil([&] {
      for (Client* viewer : {&a, &b, &c}) {
        for (Client* owner : {&a, &b, &c}) {
          if (On(*viewer, *owner) == nullptr) return false;
        }
      }
      return true;
    }));
    room.StepFor(0.1f);
  }

  void Spawn(Client& client, int skin = 1) {
    const Vec3 at(0.0f, 0.1f, 3.0f * static_cast<float>(room.Net(client).LocalNumber()));
    room.Net(client).Instantiate(ConstData::PlayerResource, at, kIdentityRotation, 0, NetValues{skin});
  }
  int Number(Client& client) { return room.Net(client).LocalNumber(); }
  Actor* On(Client& viewer, Client& owner) {
    if (viewer.scene().Name() != "Arena") return nullptr;
    return ActorManager::Instance(viewer.scene()).FindActor(Number(owner), true);
  }
  std::vector<Actor*> Copies(Client& owner) {
    std::vector<Actor*> out;
    for (Client* viewer : {&a, &b, &c}) out.push_back(On(*viewer, owner));
    return out;
  }
  int DeathsOn(Client& viewer) {
    int n = 0;
    for (const auto& d : deaths) n += d.viewer == &viewer ? 1 : 0;
    return n;
  }

  struct Death {
    Client* viewer;
    int killer;
    int dead;
  };
  RoomFixture room;
  Client& a = room.AddClient("Ann");
  Client& b = room.AddClient("Ben");
  Client& c = room.AddClient("Cid");
  std::vector<Death> deaths;
};

TEST_F(ActorRoomTest, EveryCopyAppliesTheSameHitsArmourFirst) {
  for (Actor* copy : Copies(c)) copy->armor = copy->maxArmor = 20.0f;
  On(a, c)->Hit(30.0f, Actor::Normal, Number(a));
  room.StepFor(0.1f);
  for (Actor* copy : Copies(c)) {
    EXPECT_FLOAT_EQ(copy->armor, 0.0f);
    EXPECT_FLOAT_EQ(copy->hp, 90.0f);
  }
  On(b, c)->Hit(30.0f, Actor::Normal, Number(b));
  On(c, c)->Hit(1.0f, Actor::Gas, -1);
  room.StepFor(0.1f);
  for (Actor* copy : Copies(c)) EXPECT_FLOAT_EQ(copy->hp, 59.0f);
  EXPECT_TRUE(deaths.empty());
}

TEST_F(ActorRoomTest, TwoKillingHitsInOneFrameRaiseOneDeathOnEachClient) {
  On(a, c)->Hit(150.0f, Actor::Normal, Number(a));
  On(b, c)->Hit(150.0f, Actor::Normal, Number(b));
  room.StepFor(0.2f);
  for (Client* viewer : {&a, &b, &c}) {
    EXPECT_EQ(DeathsOn(*viewer), 1) << viewer->Name();
    EXPECT_TRUE(On(*viewer, c)->Died());
  }
  // Hits travel through the server, the shooters' own included, so every client applies
  // them in the one order the server relayed them and credits the same killer.
  ASSERT_FALSE(deaths.empty());
  const int killer = deaths.front().killer;
  EXPECT_TRUE(killer == Number(a) || killer == Number(b)) << killer;
  for (const Death& d : deaths) {
    EXPECT_EQ(d.dead, Number(c));
    EXPECT_EQ(d.killer, killer) << d.viewer->Name();
  }
}

TEST_F(ActorRoomTest, ImmortalFlagTravelsAndFloorsHitPointsAtOne) {
  On(b, b)->immortal = true;  // the owner's flag, as the prepare room sets it
  room.StepFor(0.2f);
  for (Actor* copy : Copies(b)) EXPECT_TRUE(copy->immortal);
  On(a, b)->Hit(9999.0f, Actor::Normal, Number(a));
  room.StepFor(0.2f);
  for (Actor* copy : Copies(b)) {
    EXPECT_FLOAT_EQ(copy->hp, 1.0f);
    EXPECT_FALSE(copy->Died());
  }
  EXPECT_TRUE(deaths.empty());
}

TEST_F(ActorRoomTest, HealThatCrossesAFatalHitDoesNotRaiseTheBody) {
  // Cid at 60 uses a kit while Ann's 100-point shot is on its way: on Cid's client the
  // heal comes first and the shot still kills; on Ann's the shot kills first and the heal
  // arrives at a body.
  for (Actor* copy : Copies(c)) copy->hp = 60.0f;
  On(c, c)->firstAid = 1;
  ASSERT_TRUE(On(c, c)->FirstAid());
  On(a, c)->Hit(100.0f, Actor::Normal, Number(a));
  room.StepFor(0.3f);
  for (Client* viewer : {&a, &b, &c}) {
    EXPECT_TRUE(On(*viewer, c)->Died()) << viewer->Name() << " sees " << On(*viewer, c)->hp;
    EXPECT_EQ(DeathsOn(*viewer), 1) << viewer->Name();
  }
}

TEST_F(ActorRoomTest, RollFlagAndLayerFollowTheOwner) {
  On(a, a)->RollStart(0.5f);
  room.StepFor(0.2f);
  for (Actor* copy : Copies(a)) {
    EXPECT_TRUE(copy->rolling);
    EXPECT_EQ(copy->gameObject().Layer(), layers::kPlayerRolling);
  }
  On(a, a)->RollStop();
  room.StepFor(0.2f);
  for (Actor* copy : Copies(a)) EXPECT_EQ(copy->gameObject().Layer(), layers::kPlayer);
}

TEST_F(ActorRoomTest, LateJoinerSeesFullHitPointsButTheSkin) {
  On(a, b)->Hit(40.0f, Actor::Normal, Number(a));
  On(b, b)->ChangeSkin(5);
  room.StepFor(0.3f);
  EXPECT_FLOAT_EQ(On(c, b)->hp, 60.0f);
  Client& dan = room.AddClient("Dan");
  ASSERT_TRUE(room.ConnectAndJoin(dan));
  ASSERT_TRUE(room.StepUntil([&] { return On(dan, b) != nullptr; }));
  room.StepFor(0.2f);
  Actor* seen = On(dan, b);
  EXPECT_FLOAT_EQ(seen->hp, 100.0f) << "hit points are neither streamed nor kept";
  EXPECT_EQ(seen->SkinId(), 5) << "the skin change is kept for later joiners";
  EXPECT_EQ(seen->playerRenderer->sharedMaterial(), dan.Get<MaterialLibrary>().Load("PlayerSkins/PlayerSkin05"));
  EXPECT_EQ(On(dan, a)->SkinId(), 1) << "from the creation data";
}

TEST_F(ActorRoomTest, CurrentRoomIsTheRoomEnteredLast) {
  Actor* mine = On(b, b);
  room.StepFor(0.1f);
  ASSERT_TRUE(mine->currentRoom);
  EXPECT_EQ(mine->currentRoom->tileID, 1);
  mine->transform().SetPosition(Vec3(20.0f, 0.1f, 0.0f));
  room.StepFor(0.2f);
  ASSERT_TRUE(mine->currentRoom);
  EXPECT_EQ(mine->currentRoom->tileID, 2);
  mine->transform().SetPosition(Vec3(10.0f, 0.1f, 30.0f));  // out of both
  room.StepFor(0.2f);
  ASSERT_TRUE(mine->currentRoom);
  EXPECT_EQ(mine->currentRoom->tileID, 2) << "leaving a room keeps it";
  // Ann's copy of Ben follows him through the transform stream and tracks the room too.
  Actor* copy = On(a, b);
  ASSERT_TRUE(copy->currentRoom);
  EXPECT_EQ(copy->currentRoom->tileID, 2);
}

TEST_F(ActorRoomTest, CallsThatNameSomebodyElseAreRefusedOnEveryClient) {
  // Ben's client forges calls on Cid's character, each as a modified client could send
  // it; the server stamps them with Ben's number, and every client (Ben's own included,
  // which runs them at once) checks that number against what the call claims.
  LogCapture log;
  struct Forged {
    float damage;
    int type;
    int killer;  // 0: Ann's number
    const char* what;
  };
  const std::vector<Forged> forged{
      {30.0f, static_cast<int>(Actor::Normal), 0, "a kill credited to Ann"},
      {30.0f, static_cast<int>(Actor::Gas), -1, "gas on somebody else's character"},
      {30.0f, static_cast<int>(Actor::Gas), -2, "a fall of somebody else"},
      {30.0f, static_cast<int>(Actor::Normal), -1000, "a monster shot on somebody else's client"},
      {30.0f, static_cast<int>(Actor::Normal), -3, "a removal no roster agrees with"},
  };
  int expected = 0;
  for (const Forged& f : forged) {
    const int killer = f.killer == 0 ? Number(a) : f.killer;
    On(b, c)->netView->Send<calls::character::Hit>(RpcTarget::All, f.damage, f.type, Vec3(0.0f),
                                                   Vec3(0.0f, 0.0f, -1.0f), killer, 0, 0);
    room.StepFor(0.1f);
    ++expected;
    for (Client* viewer : {&a, &b, &c}) {
      EXPECT_FLOAT_EQ(On(*viewer, c)->hp, 100.0f) << f.what << " on " << viewer->Name();
      EXPECT_EQ(HitAuthority::Of(*viewer).Refused(), expected) << f.what << " on " << viewer->Name();
    }
  }
  // A damage type the game does not have breaks the call's declaration: dropped before
  // any receiver's rule sees it.
  On(b, c)->netView->RpcWithValues(std::string(calls::character::Hit::kName), RpcTarget::All,
                                   NetValues{30.0f, 2, Vec3(0.0f), Vec3(0.0f, 0.0f, -1.0f), -1, 0, 0});
  room.StepFor(0.1f);
  for (Client* viewer : {&a, &b, &c}) {
    EXPECT_FLOAT_EQ(On(*viewer, c)->hp, 100.0f) << "an unknown damage type on " << viewer->Name();
    EXPECT_EQ(RemoteCallRefusals::Of(*viewer).Refused(calls::character::Hit::kName), 1u) << viewer->Name();
  }
  On(b, c)->netView->Send<calls::character::Heal>(RpcTarget::All, 10.0f);
  On(b, c)->netView->Send<calls::character::ChangeSkin>(RpcTarget::AllBuffered, 3);
  // Ben's own hit still counts, and Cid's own heal and skin change.
  On(b, c)->Hit(30.0f, Actor::Normal, Number(b));
  room.StepFor(0.1f);
  for (Client* viewer : {&a, &b, &c}) {
    EXPECT_FLOAT_EQ(On(*viewer, c)->hp, 70.0f) << viewer->Name() << ": the forged heal is not applied";
    EXPECT_EQ(On(*viewer, c)->SkinId(), 1) << viewer->Name();
    EXPECT_EQ(HitAuthority::Of(*viewer).Refused(), expected + 2) << viewer->Name();
  }
  On(c, c)->Heal(10.0f);
  On(c, c)->ChangeSkin(4);
  room.StepFor(0.1f);
  for (Client* viewer : {&a, &b, &c}) {
    EXPECT_FLOAT_EQ(On(*viewer, c)->hp, 80.0f) << viewer->Name();
    EXPECT_EQ(On(*viewer, c)->SkinId(), 4) << viewer->Name();
  }
  // A later joiner replays the kept calls: Ben's forged skin is refused there too.
  Client& dan = room.AddClient("Dan");
  ASSERT_TRUE(room.ConnectAndJoin(dan));
  ASSERT_TRUE(room.StepUntil([&] { return On(dan, c) != nullptr; }));
  room.StepFor(0.2f);
  EXPECT_EQ(On(dan, c)->SkinId(), 4);
  EXPECT_EQ(HitAuthority::Of(dan).Refused(), 1);
  EXPECT_TRUE(deaths.empty());
  EXPECT_GE(log.CountContaining(LogLevel::Warning, std::string(calls::character::Hit::kName) + " on player"), 1);
}

}  // namespace
}  // namespace gb::test

namespace gb::test {
namespace {

// The owner's first aid goes through the server like every hit: a heal and a hit that
// cross come to every client, the owner's own included, in the one order of the server.
TEST_F(ActorRoomTest, TheOwnersHealWaitsForTheServerLikeEveryHit) {
  On(a, c)->Hit(60.0f, Actor::Normal, Number(a));
  room.StepFor(0.1f);
  On(c, c)->Heal(50.0f);
  EXPECT_FLOAT_EQ(On(c, c)->hp, 40.0f) << "not applied at once on the owner";
  On(a, c)->Hit(60.0f, Actor::Normal, Number(a));  // in flight while the heal is
  room.StepFor(0.2f);
  const Actor* own = On(c, c);
  for (Actor* copy : Copies(c)) {
    EXPECT_FLOAT_EQ(copy->hp, own->hp);
    EXPECT_EQ(copy->VitalsSeen(), 3);
    EXPECT_EQ(copy->DeathIndex(), own->DeathIndex());
  }
}

// Ben's client is modified: it sends hits on Cid no gun of the game could deal. Every
// client (Ben's own too, as the server relays the calls back to it) refuses them alike and
// applies the plausible ones, so every copy of Cid keeps the same hit points.
class ForgedHitTest : public ActorRoomTest {
 protected:
  ForgedHitTest() {
    for (Client* viewer : {&a, &b, &c}) WeaponTable::RegisterHitLimits(*viewer);
  }
  void Forge(float damage, int weapon, int fired_at) {
    // Raw values, as a modified client sends them: the declaration would refuse some.
    On(b, c)->netView->RpcWithValues(std::string(calls::character::Hit::kName), RpcTarget::AllViaServer,
                                     NetValues{damage, static_cast<int>(Actor::Normal), Vec3(0.0f),
                                               Vec3(0.0f, 0.0f, -1.0f), Number(b), weapon, fired_at});
  }
  void ExpectEverywhere(float hp, int refused, const char* what) {
    for (Client* viewer : {&a, &b, &c}) {
      EXPECT_FLOAT_EQ(On(*viewer, c)->hp, hp) << what << " on " << viewer->Name();
      EXPECT_EQ(HitPlausibility::Of(*viewer).Refused(), refused) << what << " on " << viewer->Name();
    }
  }
  static constexpr int kHandGun = 1;  // 12 damage, 4 shots a second
  static constexpr int kGrenadeLauncher = 4;
};

TEST_F(ForgedHitTest, OverDamageUnknownWeaponsAndUnseenPlacesAreRefused) {
  struct Case {
    float damage;
    int weapon;
    int firedAt;
    bool applied;
    const char* what;
  };
  const std::vector<Case> cases{
      {1000.0f, kHandGun, 0, false, "1,000 damage from a hand gun"},
      {12.5f, kHandGun, 0, false, "a hair over the hand gun's damage"},
      {12.0f, 99, 0, false, "a weapon the game does not have"},
      {12.0f, kHandGun, 5, false, "fired at a place of its history no client has reached"},
      {12.0f, kHandGun, 0, true, "the hand gun's own damage"},
  };
  float hp = 100.0f;
  int refused = 0;
  for (const Case& k : cases) {
    Forge(k.damage, k.weapon, k.firedAt);
    room.StepFor(0.1f);
    if (k.applied) {
      hp -= k.damage;
    } else {
      ++refused;
    }
    ExpectEverywhere(hp, refused, k.what);
  }
  // A place before the history began is outside the call's declaration: refused there.
  Forge(12.0f, kHandGun, -1);
  room.StepFor(0.1f);
  ExpectEverywhere(hp, refused, "a place before the history began");
  for (Client* viewer : {&a, &b, &c}) {
    EXPECT_EQ(RemoteCallRefusals::Of(*viewer).Refused(calls::character::Hit::kName), 1u) << viewer->Name();
  }
}

TEST_F(ForgedHitTest, HitsFasterThanTheFireRateAreRefused) {
  // Twenty hand-gun hits at once: the hand gun's bucket holds the hits of the shots that
  // may land together (its flight and half a second: 9 of them), the rest are refused.
  for (int i = 0; i < 20; ++i) Forge(1.0f, kHandGun, 0);
  room.StepFor(0.1f);
  ExpectEverywhere(91.0f, 11, "twenty hand-gun hits in one frame");
  // 1.6 s later the bucket has refilled at the fire rate and a tenth: 7.04 shots.
  room.StepFor(1.5f);
  for (int i = 0; i < 10; ++i) Forge(1.0f, kHandGun, 0);
  room.StepFor(0.1f);
  ExpectEverywhere(84.0f, 14, "ten more 1.6 s later");
}

TEST_F(ForgedHitTest, ADeadShooterHitsOnlyWithShotsFiredBeforeItsDeathAndInFlight) {
  // Ann kills Ben with two grenade blasts: places 0 and 1 of Ben's history, dead at 1.
  for (int blast = 0; blast < 2; ++blast) {
    On(a, b)->Hit(55.0f, Actor::Normal, Number(a), HitSource{kGrenadeLauncher, On(a, a)->VitalsSeen()});
    room.StepFor(0.1f);
  }
  for (Actor* copy : Copies(b)) {
    ASSERT_TRUE(copy->Died());
    EXPECT_EQ(copy->DeathIndex(), 1);
  }
  Forge(12.0f, kHandGun, 2);  // fired after it had its own death
  room.StepFor(0.1f);
  ExpectEverywhere(100.0f, 1, "a shot fired by a dead shooter");
  Forge(12.0f, kHandGun, 1);  // fired before it learnt of its death, still in flight
  room.StepFor(0.1f);
  ExpectEverywhere(88.0f, 1, "a bullet in flight when its shooter died");
  room.StepFor(3.5f);
  Forge(12.0f, kHandGun, 1);  // the same claim long after: no hand-gun bullet flies that long
  room.StepFor(0.1f);
  ExpectEverywhere(88.0f, 2, "a shot claimed from before the death, seconds later");
}

TEST_F(ForgedHitTest, AKeptHistoryPutBackJudgesEveryClaimAsTheWholeOne) {
  // Ben's history: three hits at once, and a fourth long after, when the first three are
  // too old for any shot to name.
  auto hurtBen = [&] {
    On(a, b)->Hit(5.0f, Actor::Normal, Number(a), HitSource{kHandGun, On(a, a)->VitalsSeen()});
    room.StepFor(0.3f);
  };
  for (int i = 0; i < 3; ++i) hurtBen();
  room.StepFor(8.0f);
  hurtBen();
  // Cid's client keeps Ben's history as a restarted client would find it in its profile,
  // and puts it back: only the last call's time is kept.
  Actor& benOnCid = *On(c, b);
  const double window = HitPlausibility::Of(c).LongestLateness() + 1.0;
  const HitHistory::Record kept = benOnCid.KeepHistory(window);
  EXPECT_EQ(kept.seen, 4);
  EXPECT_EQ(kept.deathIndex, -1);
  ASSERT_EQ(kept.recentTimes.size(), 1u);
  EXPECT_EQ(kept.recentTimes[0], benOnCid.VitalsRelayTime(3));
  benOnCid.RestoreVitals(benOnCid.hp, benOnCid.armor, kept);
  EXPECT_EQ(benOnCid.VitalsSeen(), 4);
  EXPECT_FLOAT_EQ(benOnCid.hp, 80.0f);
  // Ben's claims on Cid: every client, Cid's with the kept history too, decides alike.
  struct Claim {
    int firedAt;
    bool applied;
    const char* what;
  };
  const std::vector<Claim> claims{
      {0, false, "a place whose time was not kept, long ago"},
      {2, false, "the last place before the kept ones"},
      {3, true, "the kept place, just now"},
      {4, true, "where Ben stands"},
      {5, false, "a place Ben has not reached"},
  };
  float hp = 100.0f;
  int refused = 0;
  for (const Claim& claim : claims) {
    Forge(10.0f, kHandGun, claim.firedAt);
    room.StepFor(0.3f);
    if (claim.applied) {
      hp -= 10.0f;
    } else {
      ++refused;
    }
    ExpectEverywhere(hp, refused, claim.what);
  }
}

TEST_F(ActorRoomTest, AHitThatComesWithTheCharactersCreationCountsOnEveryCopy) {
  // Cid makes a character and hurts it at once: the others take its creation and the hit
  // in one go, before the copy's first frame, whose fill-up must not undo the hit.
  GameObject* made =
      room.Net(c).Instantiate(ConstData::PlayerResource, Vec3(40.0f, 0.1f, 0.0f), kIdentityRotation, 0, NetValues{2});
  ASSERT_NE(made, nullptr);
  made->GetComponent<Actor>()->Hit(10.0f, Actor::Gas, KillerId::Gas);
  room.StepFor(0.3f);
  for (Client* viewer : {&a, &b, &c}) EXPECT_FLOAT_EQ(On(*viewer, c)->hp, 90.0f) << viewer->Name();
}

TEST_F(ActorRoomTest, AKeptDeadCharacterPutBackLiesDeadWithoutASecondDeath) {
  Actor& ben = *On(c, b);
  HitHistory::Record kept{3, 2, -1.0, {}};
  const std::size_t deathsBefore = deaths.size();
  ben.RestoreVitals(0.0f, 0.0f, kept);
  EXPECT_TRUE(ben.Died());
  EXPECT_EQ(ben.DeathIndex(), 2);
  EXPECT_EQ(deaths.size(), deathsBefore);
  EXPECT_FALSE(ben.characterController->Enabled());
  // A history that does not add up (a death after its end) is not taken.
  Actor& cid = *On(a, c);
  cid.RestoreVitals(50.0f, 0.0f, HitHistory::Record{1, 4, -1.0, {}});
  EXPECT_EQ(cid.hp, 100.0f);
  EXPECT_EQ(cid.VitalsSeen(), 0);
}

}  // namespace
}  // namespace gb::test
