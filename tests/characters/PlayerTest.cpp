/*
 * Steps a locally controlled character through frames of scripted input and checks its movement,
 * facing, run animation, rolling, gas damage, falling and death. The fixture builds a floor and
 * the character, and ticks once so that Start has run. A test then sets keys, virtual axes or a
 * position, ticks the client, and reads the results from Player, the animator, the transform and
 * the recorded events. Step lengths matter: the timed tests count frames and expect exact sums.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "characters/Actor.h"
#include "characters/GameInput.h"
#include "characters/Player.h"
#include "common/ConstData.h"
#include "common/KillerId.h"
#include "content/GameContent.h"
#include "data/CoreDataManager.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/input/ScriptedInput.h"
#include "platform/net/TransformSync.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Backends.h"
#include "rules/GameLayers.h"
#include "rules/RoomTile.h"
#include "weapons/Gun.h"
#include "weapons/PooledBullet.h"

namespace gb {
namespace {

using Axis = GameInput::InputAxis;

// One client outside any room (remote calls run at once, here), a floor, and the local
// character with its controller, as the control layer makes it.
class PlayerTest : public ::testing::Test {
 protected:
  PlayerTest() {
    client.scenes().Register("Arena", [](Scene&) {});
    client.scenes().LoadSceneNow("Arena");
    input = &InstallHeadlessBackends(client).input;
    GameContent::RegisterPrefabs(client);
    EXPECT_TRUE(CoreDataManager::Init(client));
    // The box is 1 high and centred at -0.5, so its top lies at y = 0. It reaches 100 to each
    // side, which keeps the character on the floor when the gas test moves it to x = 40 and x =
    // 80.
    Solid("Floor", Vec3(0.0f, -0.5f, 0.0f), Vec3(200.0f, 1.0f, 200.0f), layers::kDefault);
    Actor::Events(client).DieEventDelegate.Add([this](int killer, int) { killers.push_back(killer); });
    GameObject* object = client.resources().Instantiate(client.scene(), ConstData::PlayerResource);
    actor = object->GetComponent<Actor>();
    player = object->AddComponent<Player>();
    actor->HPChangeDelegate.Add([this](float hp, float) { hpEvents.push_back(hp); });
    client.Tick(0.02f);  // Start
    // Taken after the first tick, so Moved leaves out any shift made while the character started
    // up.
    start = actor->transform().Position();
  }

  GameObject* Solid(const char* name, const Vec3& at, const Vec3& size, int layer, bool trigger = false) {
    GameObject* go = client.scene().CreateObject(name);
    go->transform().SetPosition(at);
    go->SetLayer(layer);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    box->isStatic = true;
    box->isTrigger = trigger;
    return go;
  }
  // The zero-length tick lets the room start without time passing for the character. StartDanger
  // comes after it, because the room's start would put it back to normal. The trigger box reaches
  // 5 to each side of its centre.
  RoomTile* DangerRoom(const Vec3& at) {
    GameObject* go = Solid("Room", at, Vec3(10.0f, 4.0f, 10.0f), layers::kRoomTile, true);
    auto* tile = go->AddComponent<RoomTile>();
    client.Tick(0.0f);  // the room starts normal
    tile->StartDanger();
    return tile;
  }
  GameInput& Virtual() { return GameInput::Of(client); }
  float Run(const char* name) const { return actor->animator->GetFloat(name); }
  Vec3 Facing() const { return actor->transform().Forward(); }
  Vec3 Moved() const { return actor->transform().Position() - start; }

  Client client;
  ScriptedInput* input = nullptr;
  Actor* actor = nullptr;
  Player* player = nullptr;
  Vec3 start{0.0f};
  std::vector<int> killers;
  std::vector<float> hpEvents;
};

// The D key and the stick each give 1 along x and are summed without a cap, so the speed is 2 *
// runSpeed and 0.1 s covers a tenth of that. The animation value is capped at 1, and the synced
// velocity carries the full doubled speed.
TEST_F(PlayerTest, KeyboardAndStickAddUpToTwiceTheRunSpeed) {
  input->PressKey(Key::D);
  Virtual().SetAxis(Axis::MoveX, 1.0f);
  client.Tick(0.1f);
  EXPECT_FLOAT_EQ(player->Movement().x, 2.0f * actor->runSpeed);
  EXPECT_NEAR(Moved().x, 2.0f * actor->runSpeed * 0.1f, 1e-3f);
  EXPECT_FLOAT_EQ(Run("RunY"), 1.0f);  // the run animation stays at full
  EXPECT_FLOAT_EQ(Run("RunX"), 0.0f);
  EXPECT_NEAR(Facing().x, 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(actor->gameObject().GetComponent<TransformSync>()->Velocity().x, 2.0f * actor->runSpeed);
}

TEST_F(PlayerTest, AnAimInsideTheDeadZoneIsNoAim) {
  Virtual().SetAxis(Axis::MoveY, 1.0f);
  // Together the two axes make a vector about 0.103 long, which still has to count as no aim.
  // Taken as an aim, it would turn the character to a forward z of about 0.87 instead of 1.
  Virtual().SetAxis(Axis::AimX, 0.05f);
  Virtual().SetAxis(Axis::AimY, 0.09f);
  client.Tick(0.1f);
  EXPECT_NEAR(Facing().z, 1.0f, 1e-5f);  // it faces where it walks
  EXPECT_FLOAT_EQ(Run("RunX"), 0.0f);
  EXPECT_FLOAT_EQ(Run("RunY"), 1.0f);
  // Standing still without aiming keeps the last facing.
  Virtual().ReleaseAll();
  // Turned by hand to a direction that no input gave, so the next tick shows that standing still
  // leaves the facing alone.
  actor->transform().LookAt(actor->transform().Position() + Vec3(-1, 0, 0));
  client.Tick(0.1f);
  EXPECT_NEAR(Facing().x, -1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(Run("RunY"), 0.0f);
}

// RunY is the part of the walk along the aim and RunX the part to its right. Walking +x while
// aiming +z gives (1, 0); pushing 0.5 along +x while aiming +x gives (0, 0.5). A row has one tick
// to reach its values, so neither the blend nor the turn may be eased in over several frames.
TEST_F(PlayerTest, TheRunBlendFollowsTheWalkRelativeToTheAim) {
  struct Case {
    const char* what;
    Vec2 move, aim;
    float runX, runY;
  } cases[] = {
      {"strafe right while aiming forward", Vec2(1, 0), Vec2(0, 1), 1.0f, 0.0f},
      {"backwards against the aim", Vec2(0, -1), Vec2(0, 1), 0.0f, -1.0f},
      {"forward where it aims", Vec2(0, 1), Vec2(0, 1), 0.0f, 1.0f},
      {"strafe left", Vec2(-1, 0), Vec2(0, 1), -1.0f, 0.0f},
      {"half pushed, aiming right", Vec2(0.5f, 0), Vec2(1, 0), 0.0f, 0.5f},
      {"aiming still", Vec2(0, 0), Vec2(-1, 0), 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    Virtual().SetAxis(Axis::MoveX, c.move.x);
    Virtual().SetAxis(Axis::MoveY, c.move.y);
    Virtual().SetAxis(Axis::AimX, c.aim.x);
    Virtual().SetAxis(Axis::AimY, c.aim.y);
    client.Tick(0.02f);
    EXPECT_NEAR(Run("RunX"), c.runX, 1e-5f) << c.what;
    EXPECT_NEAR(Run("RunY"), c.runY, 1e-5f) << c.what;
    const Vec3 aim = glm::normalize(Vec3(c.aim.x, 0.0f, c.aim.y));
    EXPECT_NEAR(glm::dot(Facing(), aim), 1.0f, 1e-5f) << c.what << ": faces the aim";
  }
}

TEST_F(PlayerTest, AHalfPushedRollMovesAtHalfRollSpeedForItsDuration) {
  EXPECT_FALSE(player->Roll()) << "no roll without a direction";
  EXPECT_FALSE(actor->rolling);
  // Roll reads the axes when it is called, so no tick is needed between setting the direction and
  // starting.
  Virtual().SetAxis(Axis::MoveX, 0.5f);
  ASSERT_TRUE(player->Roll());
  EXPECT_FALSE(player->Roll()) << "no roll during a roll";
  EXPECT_EQ(actor->gameObject().Layer(), layers::kPlayerRolling);
  Virtual().SetAxis(Axis::MoveX, 0.0f);  // the roll keeps the direction it started with
  // An eighth of a second is exact in binary, so four steps add up to exactly 0.5 s and the frame
  // count does not depend on rounding.
  const float dt = 0.125f;
  int frames = 0;
  // The limit of 10 frames ends the loop if the roll never stops; the frame count check then
  // fails.
  while (actor->rolling && frames < 10) {
    client.Tick(dt);
    ++frames;
    EXPECT_FLOAT_EQ(player->Movement().x, 0.5f * actor->rollSpeed);
    EXPECT_FLOAT_EQ(Run("RunY"), 0.5f);
  }
  EXPECT_EQ(frames, 4);  // 0.5 s
  EXPECT_NEAR(Moved().x, 0.5f * actor->rollSpeed * actor->rollDuration, 1e-3f);
  EXPECT_NEAR(Moved().y, 0.0f, 1e-3f);
  EXPECT_EQ(actor->gameObject().Layer(), layers::kPlayer);
  client.Tick(dt);
  EXPECT_FLOAT_EQ(player->Movement().x, 0.0f);  // walking again, and standing
}

// Ten steps of 0.25 s make 2.5 s: two hits of 1 damage, leaving 99 and then 98, with 0.5 s kept
// over. Two more steps in the second room bring the timer to 1 s, which pays for the third hit and
// leaves 0.
TEST_F(PlayerTest, GasHitsOncePerSecondAndTheRemainderCarriesOver) {
  DangerRoom(Vec3(0.0f, 1.0f, 0.0f));
  for (int i = 0; i < 10; ++i) client.Tick(0.25f);  // 2.5 s in the room
  EXPECT_EQ(hpEvents, (std::vector<float>{99.0f, 98.0f}));
  EXPECT_FLOAT_EQ(player->TimeStayInDangerRoom(), 0.5f);
  // Out of the room, nothing adds up and nothing resets.
  actor->transform().SetPosition(Vec3(40.0f, 0.0f, 0.0f));
  for (int i = 0; i < 8; ++i) client.Tick(0.25f);
  EXPECT_EQ(hpEvents.size(), 2u);
  EXPECT_FLOAT_EQ(player->TimeStayInDangerRoom(), 0.5f);
  // Half a second in another dangerous room pays the carried half.
  DangerRoom(Vec3(80.0f, 1.0f, 0.0f));
  actor->transform().SetPosition(Vec3(80.0f, 0.0f, 0.0f));
  client.Tick(0.25f);
  client.Tick(0.25f);
  EXPECT_EQ(hpEvents.size(), 3u);
  EXPECT_FLOAT_EQ(player->TimeStayInDangerRoom(), 0.0f);
}

// The fall deals 9999 as normal damage, so armour takes its 50 first and the hit points end at 150
// - 9999 = -9849. Both rows use the same character, so the immortal row must come first: it
// survives with 1 hit point, while the second row leaves a body.
TEST_F(PlayerTest, AFallBelowTheLevelKillsThroughArmour) {
  struct Case {
    bool immortal;
    float hpAfter;
    std::vector<int> killers;
  } cases[] = {{true, 1.0f, {}}, {false, 100.0f + 50.0f - 9999.0f, {KillerId::Fall}}};
  for (const Case& c : cases) {
    killers.clear();
    actor->hp = 100.0f;
    actor->armor = actor->maxArmor = 50.0f;
    actor->immortal = c.immortal;
    actor->transform().SetPosition(Vec3(0.0f, -10.5f, 0.0f));
    client.Tick(0.02f);
    EXPECT_FLOAT_EQ(actor->armor, 0.0f);
    EXPECT_FLOAT_EQ(actor->hp, c.hpAfter);
    EXPECT_EQ(killers, c.killers);
  }
}

TEST_F(PlayerTest, ADeadCharacterStopsForGood) {
  Virtual().SetAxis(Axis::MoveX, 1.0f);
  client.Tick(0.1f);
  actor->Hit(500.0f, Actor::Normal, 7);
  const Vec3 at = actor->transform().Position();
  // Set again after the hit, so the character has a direction to walk in whatever the death did to
  // the input.
  Virtual().SetAxis(Axis::MoveX, 1.0f);
  for (int i = 0; i < 5; ++i) client.Tick(0.1f);
  EXPECT_EQ(actor->transform().Position(), at);
  EXPECT_EQ(actor->gameObject().GetComponent<TransformSync>()->Velocity(), Vec3(0.0f));
  EXPECT_EQ(killers, (std::vector<int>{7}));
}

// Shot by shot: a burst begun before the death is cut at it, and neither the aim, a
// reload nor a slot switch does anything for a body.
TEST_F(PlayerTest, ADeadCharactersInputsDoNothing) {
  actor->GetGun(1, 5, 24);  // the circle gun: bursts of three, 0.1 s apart
  actor->SwitchGun(1);
  client.Tick(0.02f);
  Gun* gun = actor->CurrentGun();
  ASSERT_NE(gun, nullptr);
  // Counts active bullets, since those back in the pool remain in the scene as inactive objects.
  const auto flying = [&] {
    int n = 0;
    for (PooledBullet* b : client.scene().FindComponents<PooledBullet>()) n += b->gameObject().ActiveInHierarchy();
    return n;
  };
  Virtual().SetAxis(Axis::AimX, 1.0f);
  client.Tick(0.02f);  // the burst's first shot
  // The aim is released after the first shot, so shots that followed would come from the burst
  // already running and not from a new pull.
  Virtual().SetAxis(Axis::AimX, 0.0f);
  ASSERT_EQ(flying(), 1);
  actor->Hit(500.0f, Actor::Normal, 7);
  ASSERT_TRUE(actor->Died());
  const int clip = gun->ClipRemain();
  Virtual().SetAxis(Axis::AimX, 1.0f);
  Virtual().SetAxis(Axis::MoveY, 1.0f);
  actor->TriggerDown();
  actor->Reload();
  actor->SwitchGun(0);
  // 25 ticks make 0.5 s, longer than the 0.2 s the two remaining shots of the burst would need.
  for (int i = 0; i < 25; ++i) client.Tick(0.02f);
  EXPECT_EQ(flying(), 1) << "the burst went on after the death";
  // Also catches a shot whose bullet has already gone back to the pool and is missing from the
  // count above.
  EXPECT_EQ(gun->ClipRemain(), clip);
  EXPECT_EQ(actor->currentGunIndex, 1);
  EXPECT_FALSE(gun->Reloading());
}

}  // namespace
}  // namespace gb
