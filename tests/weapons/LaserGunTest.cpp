// The energy laser: its energy and display, the beam's path off walls and slopes, and its
// damage in a room of three clients (gathered on the shooter's client, delivered in
// intervals and at switch-off, agreed on by everybody).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "characters/Actor.h"
#include "characters/ActorManager.h"
#include "common/ConstData.h"
#include "content/GameContent.h"
#include "content/LaserGunPrefab.h"
#include "content/MonsterPrefab.h"
#include "data/CoreDataManager.h"
#include "monsters/Mob.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/LineRenderer.h"
#include "rules/GameLayers.h"
#include "support/LogCapture.h"
#include "support/RoomFixture.h"
#include "weapons/LaserBullet.h"
#include "weapons/LaserGun.h"

namespace gb::test {
namespace {

// A static box on the given layer, centred at `at`, turned by `roll` degrees about x.
GameObject& AddBlock(Scene& scene, const Vec3& at, const Vec3& size, int layer, float tilt_z = 0.0f) {
  GameObject* block = scene.CreateObject("Block");
  block->SetLayer(layer);
  block->transform().SetPosition(at);
  block->transform().SetRotation(EulerDegrees(0.0f, 0.0f, tilt_z));
  auto* box = block->AddComponent<BoxCollider>();
  box->size = size;
  box->isStatic = true;
  return *block;
}

class LaserLocalTest : public ::testing::Test {
 protected:
  LaserLocalTest() {
    GameContent::RegisterPrefabs(client);
    client.scenes().Register("Empty", [](Scene&) {});
    client.scenes().LoadSceneNow("Empty");
  }
  LaserGun& MakeGun() {
    GameObject* object = client.resources().Instantiate(client.scene(), LaserGunPrefab::kPath);
    return *object->GetComponent<LaserGun>();
  }
  // A beam of its own (no gun), with its line and three hit effects.
  LaserBullet& MakeBeam() {
    GameObject* beam = client.scene().CreateObject("Beam");
    auto* line = beam->AddComponent<LineRenderer>();
    auto* bullet = beam->AddComponent<LaserBullet>();
    bullet->laserLine = Ref<LineRenderer>(line);
    for (int i = 0; i < 3; ++i) bullet->hitEffects.emplace_back(client.scene().CreateObject("Fx", &beam->transform()));
    return *bullet;
  }
  std::vector<bool> EffectsShown(const LaserBullet& beam) {
    std::vector<bool> shown;
    for (const auto& fx : beam.hitEffects) shown.push_back(fx->ActiveSelf());
    return shown;
  }

  Client client;
};

TEST_F(LaserLocalTest, AHundredEnergyLastsTenSecondsAndShowsRoundedUp) {
  LaserGun& gun = MakeGun();
  std::vector<int> shown;
  gun.AmmoChangeDelegate.Add([&](int clip, int reserve) {
    EXPECT_EQ(reserve, 0);
    shown.push_back(clip);
  });
  EXPECT_TRUE(gun.FillAmmo(100));
  client.Tick(0.02f);
  gun.TriggerDown();
  ASSERT_TRUE(gun.Firing());
  // A tenth of a unit used: 99.9 still shows 100.
  client.Tick(0.01f);
  EXPECT_NEAR(gun.EnergyRemain(), 99.9f, 1e-4f);
  EXPECT_EQ(gun.ClipRemain(), 100);
  float fired = 0.01f;
  while (gun.Firing() && fired < 20.0f) {
    client.Tick(0.02f);
    fired += 0.02f;
  }
  EXPECT_NEAR(fired, 10.0f, 0.03f);
  EXPECT_EQ(gun.EnergyRemain(), 0.0f);
  EXPECT_FALSE(gun.laserBullet->gameObject().ActiveSelf());
  // The display counted down in whole numbers, every frame, and ended on 0.
  ASSERT_GT(shown.size(), 400u);
  EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend()));
  EXPECT_EQ(shown.back(), 0);
  // Without energy the trigger does nothing.
  gun.TriggerDown();
  EXPECT_FALSE(gun.Firing());
}

TEST_F(LaserLocalTest, ATenthOfAUnitLeftShowsOne) {
  LaserGun& gun = MakeGun();
  gun.FillAmmo(1);
  client.Tick(0.02f);
  gun.energyCostPerSec = 90.0f;
  gun.TriggerDown();
  client.Tick(0.01f);
  EXPECT_NEAR(gun.EnergyRemain(), 0.1f, 1e-4f);
  EXPECT_EQ(gun.ClipRemain(), 1);
}

TEST_F(LaserLocalTest, PickupsFillEnergyToTheCeiling) {
  struct Case {
    int energy, ammo_max, added;
    bool infinite;
    bool taken;
    float after;
    int events;
  };
  // One case a line (clang-format would pack two to a line).
  // clang-format off
  const std::vector<Case> cases{
      {180, 200, 50, false, true, 200.0f, 1},
      {200, 200, 50, false, false, 200.0f, 0},
      {10, 200, 50, false, true, 60.0f, 1},
      {10, 200, -5, false, true, 10.0f, 1},
      {10, 150, 50, true, false, 150.0f, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    LaserGun& gun = MakeGun();
    gun.ammoMax = 1000;
    gun.FillAmmo(c.energy);
    gun.ammoMax = c.ammo_max;
    gun.infiniteAmmo = c.infinite;
    int events = 0;
    gun.AmmoChangeDelegate.Add([&](int, int) { ++events; });
    EXPECT_EQ(gun.FillAmmo(c.added), c.taken) << c.energy << " + " << c.added;
    EXPECT_FLOAT_EQ(gun.EnergyRemain(), c.after) << c.energy << " + " << c.added;
    EXPECT_EQ(events, c.events) << c.energy << " + " << c.added;
  }
}

TEST_F(LaserLocalTest, InfiniteEnergyShows999AsReserve) {
  LaserGun& gun = MakeGun();
  gun.infiniteAmmo = true;
  std::vector<std::pair<int, int>> shown;
  gun.AmmoChangeDelegate.Add([&](int clip, int reserve) { shown.emplace_back(clip, reserve); });
  gun.FillAmmo(5);
  client.Tick(0.02f);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), std::make_pair(gun.ammoMax, 999));
}

TEST_F(LaserLocalTest, ABeamThatMeetsNothingEndsAtFullLengthWithEveryEffectHidden) {
  LaserBullet& beam = MakeBeam();
  beam.Fire(0, Vec3(0, 1, 0), Vec3(0, 0, 2), nullptr);
  client.Tick(0.02f);
  const auto points = beam.laserLine->Positions();
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[0], Vec3(0, 1, 0));
  for (int i = 1; i <= 3; ++i)
    EXPECT_NEAR(glm::distance(points[static_cast<std::size_t>(i)], Vec3(0, 1, 10)), 0.0f, 1e-4f);
  EXPECT_EQ(EffectsShown(beam), (std::vector<bool>{false, false, false}));
}

TEST_F(LaserLocalTest, AWallStraightOnSendsTheBeamStraightBack) {
  AddBlock(client.scene(), Vec3(5.5f, 1.0f, 0.0f), Vec3(1.0f, 4.0f, 10.0f), layers::kWall);
  LaserBullet& beam = MakeBeam();
  beam.Fire(0, Vec3(0, 1, 0), Vec3(1, 0, 0), nullptr);
  client.Tick(0.02f);
  const auto points = beam.laserLine->Positions();
  ASSERT_EQ(points.size(), 4u);
  EXPECT_NEAR(points[1].x, 5.0f, 1e-3f);
  EXPECT_NEAR(points[1].z, 0.0f, 1e-3f);
  // Back along itself, the full length, and nothing more to meet.
  EXPECT_NEAR(glm::distance(points[2], Vec3(-5.0f, 1.0f, 0.0f)), 0.0f, 1e-3f);
  EXPECT_EQ(points[3], points[2]);
  EXPECT_EQ(EffectsShown(beam), (std::vector<bool>{true, false, false}));
  EXPECT_NEAR(glm::distance(beam.hitEffects[0]->transform().Position(), points[1]), 0.0f, 1e-4f);
}

TEST_F(LaserLocalTest, ASlopeBouncesTheBeamFlatAndTwoWallsUseEveryPiece) {
  // A ramp leaning back under 30 degrees, then a wall behind the beam's start.
  AddBlock(client.scene(), Vec3(4.0f, 1.0f, 0.0f), Vec3(1.0f, 6.0f, 6.0f), layers::kWall, 30.0f);
  AddBlock(client.scene(), Vec3(-4.0f, 1.0f, 0.0f), Vec3(1.0f, 6.0f, 6.0f), layers::kProp);
  LaserBullet& beam = MakeBeam();
  beam.Fire(0, Vec3(0, 1, 0), Vec3(1, 0, 0), nullptr);
  client.Tick(0.02f);
  const auto points = beam.laserLine->Positions();
  ASSERT_EQ(points.size(), 4u);
  // Off the slope the beam runs level: it meets the upright wall at the bounce's height
  // and comes back onto the ramp. (A swept sphere touches a slope off its centre line, so
  // the points on the ramp itself sit a little above or below the line.)
  EXPECT_NEAR(points[2].y, points[1].y, 1e-3f);
  EXPECT_NEAR(points[2].x, -3.5f, 1e-3f);
  EXPECT_GT(points[3].x, 3.0f);
  EXPECT_EQ(EffectsShown(beam), (std::vector<bool>{true, true, true}));
}

// A character in a three-client room stands in the beam of another.
class LaserRoomTest : public ::testing::Test {
 protected:
  LaserRoomTest() {
    room.RegisterEverywhere([](Client& c) {
      GameContent::RegisterPrefabs(c);
      EXPECT_TRUE(CoreDataManager::Init(c));
      c.scenes().Register("Other", [](Scene&) {});
      c.scenes().Register("Arena", [](Scene& scene) {
        AddBlock(scene, Vec3(0.0f, -0.5f, 0.0f), Vec3(60.0f, 1.0f, 60.0f), layers::kDefault);
      });
    });
    for (Client* c : All()) EXPECT_TRUE(room.ConnectAndJoin(*c));
    room.Net(a).LoadLevel("Arena");
    EXPECT_TRUE(room.StepUntil([&] { return b.scene().Name() == "Arena" && c.scene().Name() == "Arena"; }));
    // Ann faces +x with Ben four units ahead; Cid stands aside.
    Spawn(a, Vec3(0.0f, 0.0f, 0.0f));
    Spawn(b, Vec3(4.0f, 0.0f, 0.0f));
    Spawn(c, Vec3(0.0f, 0.0f, 8.0f));
    EXPECT_TRUE(room.StepUntil([&] {
      for (Client* viewer : All()) {
        for (Client* owner : All()) {
          if (On(*viewer, *owner) == nullptr) return false;
        }
      }
      return true;
    }));
    On(a, a)->transform().SetRotation(LookRotation(Vec3(1, 0, 0)));
    On(a, a)->GetGun(0, LaserGunPrefab::kLaser.gunID, 100);
    for (Client* viewer : All()) {
      Actor::Events(*viewer).DieEventDelegate.Add([this, viewer](int killer, int dead) {
        deaths.push_back({viewer->Name(), killer, dead});
      });
    }
    room.StepFor(0.3f);
  }

  void Spawn(Client& client, const Vec3& at) {
    room.Net(client).Instantiate(ConstData::PlayerResource, at, kIdentityRotation, 0, NetValues{1});
  }
  std::vector<Client*> All() { return {&a, &b, &c}; }
  int Number(Client& client) { return room.Net(client).LocalNumber(); }
  Actor* On(Client& viewer, Client& owner) {
    if (viewer.scene().Name() != "Arena") return nullptr;
    return ActorManager::Instance(viewer.scene()).FindActor(Number(owner), true);
  }
  LaserGun* Laser(Client& viewer) {
    Actor* ann = On(viewer, a);
    return ann != nullptr ? dynamic_cast<LaserGun*>(ann->CurrentGun()) : nullptr;
  }

  struct Death {
    std::string client;
    int killer, dead;
    bool operator==(const Death&) const = default;
  };
  RoomFixture room;
  Client& a = room.AddClient("Ann");
  Client& b = room.AddClient("Ben");
  Client& c = room.AddClient("Cid");
  std::vector<Death> deaths;
};

TEST_F(LaserRoomTest, AFifthOfASecondInTheBeamArrivesAsOneHitAtSwitchOff) {
  const float damage = LaserGunPrefab::kLaser.beamDamagePerSecond;
  std::vector<int> hits(3, 0);
  for (std::size_t i = 0; i < 3; ++i) {
    On(*All()[i], b)->HPChangeDelegate.Add([&hits, i](float, float) { ++hits[i]; });
  }
  ASSERT_NE(Laser(a), nullptr);
  Laser(a)->TriggerDown();
  for (int frame = 0; frame < 5; ++frame) room.Step(0.02f);
  // The other clients switch their copy of the beam on from the stream; it harms nobody there.
  for (Client* viewer : {&b, &c}) {
    ASSERT_NE(Laser(*viewer), nullptr) << viewer->Name();
    EXPECT_TRUE(Laser(*viewer)->laserBullet->gameObject().ActiveSelf()) << viewer->Name();
    EXPECT_FALSE(Laser(*viewer)->Firing()) << viewer->Name();
  }
  for (int frame = 0; frame < 5; ++frame) room.Step(0.02f);
  EXPECT_NEAR(Laser(a)->laserBullet->Gathered(*On(a, b)), 0.2f * damage, 1e-3f);
  Laser(a)->TriggerUp();
  room.StepFor(0.3f);
  for (std::size_t i = 0; i < 3; ++i) {
    Client& viewer = *All()[i];
    EXPECT_NEAR(On(viewer, b)->hp, 100.0f - 0.2f * damage, 1e-3f) << viewer.Name();
    EXPECT_EQ(hits[i], 1) << viewer.Name();
    EXPECT_FALSE(Laser(viewer)->laserBullet->gameObject().ActiveSelf()) << viewer.Name();
    EXPECT_EQ(On(viewer, a)->hp, 100.0f) << viewer.Name();
  }
}

TEST_F(LaserRoomTest, HeldOnACharacterTheLaserKillsAndEveryClientAgreesWho) {
  Laser(a)->TriggerDown();
  ASSERT_TRUE(room.StepUntil([&] { return On(a, b)->Died(); }, 6.0f));
  Laser(a)->TriggerUp();
  room.StepFor(0.5f);
  std::vector<Death> expected;
  for (Client* viewer : All()) expected.push_back({viewer->Name(), Number(a), Number(b)});
  std::sort(deaths.begin(), deaths.end(), [](const Death& x, const Death& y) { return x.client < y.client; });
  EXPECT_EQ(deaths, expected);
  for (Client* viewer : All()) {
    EXPECT_TRUE(On(*viewer, b)->Died()) << viewer->Name();
    EXPECT_FALSE(On(*viewer, a)->Died()) << viewer->Name();
  }
  // 100 hit points at 30 a second, delivered every 0.3 s: about 3.3 to 3.6 s of energy.
  EXPECT_NEAR(Laser(a)->EnergyRemain(), 100.0f - 10.0f * 3.45f, 2.0f);
}

TEST_F(LaserRoomTest, TheBeamBouncedBackIntoItsShooterHarmsNobody) {
  // A wall between Ann and Ben on every client: the beam comes straight back into Ann.
  for (Client* viewer : All()) AddBlock(viewer->scene(), Vec3(2.5f, 1.0f, 0.0f), Vec3(0.5f, 4.0f, 6.0f), layers::kWall);
  Laser(a)->TriggerDown();
  room.StepFor(1.0f);
  const auto points = Laser(a)->laserBullet->laserLine->Positions();
  ASSERT_EQ(points.size(), 4u);
  EXPECT_LT(points[2].x, 0.5f) << "the second piece ends on Ann";
  EXPECT_EQ(Laser(a)->laserBullet->Gathered(*On(a, a)), 0.0f);
  Laser(a)->TriggerUp();
  room.StepFor(0.3f);
  for (Client* viewer : All()) {
    EXPECT_EQ(On(*viewer, a)->hp, 100.0f) << viewer->Name();
    EXPECT_EQ(On(*viewer, b)->hp, 100.0f) << viewer->Name();
  }
  EXPECT_TRUE(deaths.empty());
}

// The scene goes while the beam burns on a character with damage gathered: the beam goes
// off with everything else, on every client, and nothing outlives its scene.
TEST_F(LaserRoomTest, ASceneChangeMidBeamEndsItQuietly) {
  Laser(a)->TriggerDown();
  for (int frame = 0; frame < 5; ++frame) room.Step(0.02f);
  ASSERT_GT(Laser(a)->laserBullet->Gathered(*On(a, b)), 0.0f);
  LogCapture log;
  room.Net(a).LoadLevel("Other");
  EXPECT_TRUE(room.StepUntil([&] {
    for (Client* viewer : All()) {
      if (viewer->scene().Name() != "Other") return false;
    }
    return true;
  }));
  room.StepFor(0.3f);
  for (Client* viewer : All()) EXPECT_TRUE(viewer->scene().FindComponents<LaserBullet>(true).empty()) << viewer->Name();
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "Refused"), 0);
}

TEST_F(LaserRoomTest, MonstersInTheBeamLoseHealthOnEveryClient) {
  GameObject* made =
      room.Net(a).InstantiateRoomObject(MonsterPrefab::kPath, Vec3(-4.0f, 0.0f, -0.3f), kIdentityRotation);
  ASSERT_NE(made, nullptr);
  const std::uint32_t view = made->GetComponent<NetworkView>()->ViewId();
  auto mob_on = [&](Client& viewer) -> Mob* {
    NetworkView* v = room.Net(viewer).FindView(view);
    return v != nullptr ? v->gameObject().GetComponent<Mob>() : nullptr;
  };
  ASSERT_TRUE(room.StepUntil([&] { return mob_on(b) != nullptr && mob_on(c) != nullptr; }));
  room.StepFor(0.2f);
  const float before = mob_on(a)->health;
  On(a, a)->transform().SetRotation(LookRotation(Vec3(-1, 0, 0)));
  room.StepFor(0.2f);
  Laser(a)->TriggerDown();
  for (int frame = 0; frame < 50; ++frame) room.Step(0.02f);
  Laser(a)->TriggerUp();
  room.StepFor(0.3f);
  const float damage = LaserGunPrefab::kLaser.beamDamagePerSecond;
  for (Client* viewer : All()) {
    ASSERT_NE(mob_on(*viewer), nullptr) << viewer->Name();
    EXPECT_NEAR(mob_on(*viewer)->health, before - 1.0f * damage, 1e-3f) << viewer->Name();
  }
}

}  // namespace
}  // namespace gb::test
