/*
 * Moves two components through a real Client and checks where they put their objects. The fixture
 * loads an empty scene, so each test creates the objects it needs, and time passes only through
 * client.Tick. What a check sees therefore depends on the order of moves, ticks and reads. The bob
 * is checked twice: as a function of time through HeightAt, then as played frame by frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "platform/render/FollowCameraRig.h"
#include "platform/render/LocalHeightTween.h"

namespace gb {
namespace {

class RigAndTweenTest : public ::testing::Test {
 protected:
  RigAndTweenTest() {
    client.scenes().Register("S", [](Scene&) {});
    client.scenes().LoadSceneNow("S");
  }
  Scene& scene() { return client.scene(); }
  Client client;
};

TEST_F(RigAndTweenTest, RigEasesOntoItsTargetAndStopsWhenItIsGone) {
  GameObject* player = scene().CreateObject("player");
  auto* rig = scene().CreateObject("rig")->AddComponent<FollowCameraRig>();
  rig->offset = Vec3(0, 0, 1);
  client.Tick(0.02f);
  EXPECT_EQ(rig->transform().Position(), Vec3(0)) << "no target: nothing moves";
  rig->SetTarget(&player->transform());
  player->transform().SetPosition(Vec3(10, 0, 0));
  client.Tick(0.02f);
  const float first = rig->transform().Position().x;
  EXPECT_GT(first, 0.0f);
  EXPECT_LT(first, 10.0f);
  // 100 ticks of 0.02 s are two seconds, long enough for the remaining distance to fall below the
  // tolerance.
  for (int i = 0; i < 100; ++i) client.Tick(0.02f);
  EXPECT_NEAR(rig->transform().Position().x, 10.0f, 1e-3f);
  EXPECT_NEAR(rig->transform().Position().z, 1.0f, 1e-3f);
  // Easing does not depend on the frame rate: one 0.1 s frame = five 0.02 s frames.
  player->transform().SetPosition(Vec3(20, 0, 0));
  client.Tick(0.1f);
  const float after_big = rig->transform().Position().x;
  // Back to where the big frame began, so both runs ease over the same 10 units in 0.1 s and can
  // be compared.
  rig->SetPosition(Vec3(10, 0, 1));
  for (int i = 0; i < 5; ++i) client.Tick(0.02f);
  EXPECT_NEAR(rig->transform().Position().x, after_big, 1e-3f);

  rig->SetEnabled(false);
  player->transform().SetPosition(Vec3(-50, 0, 0));
  client.Tick(0.02f);
  EXPECT_NEAR(rig->transform().Position().x, after_big, 1e-3f) << "switched off: stays";
  rig->SetEnabled(true);
  scene().Destroy(player);
  client.Tick(0.02f);
  // The reference is read one tick after the destruction, so the check is about staying put from
  // then on.
  const Vec3 stopped = rig->transform().Position();
  client.Tick(0.02f);
  EXPECT_EQ(rig->transform().Position(), stopped);
  EXPECT_EQ(rig->Target(), nullptr);
}

TEST_F(RigAndTweenTest, BobGoesThereAndBackForeverWithoutSnapping) {
  GameObject* pickup = scene().CreateObject("pickup");
  GameObject* model = scene().CreateObject("model", &pickup->transform());
  model->transform().SetLocalPosition(Vec3(0, 0.5f, 0));
  LocalHeightTween& bob = LocalHeightTween::Bob(*model, 0.8f, 1.0f);
  EXPECT_FLOAT_EQ(bob.HeightAt(0.0f), 0.5f);
  EXPECT_FLOAT_EQ(bob.HeightAt(1.0f), 0.8f);
  EXPECT_FLOAT_EQ(bob.HeightAt(2.0f), 0.5f);
  EXPECT_FLOAT_EQ(bob.HeightAt(0.5f), 0.5f + 0.3f * 0.75f) << "out-quad: three quarters of the way at half time";
  EXPECT_FLOAT_EQ(bob.HeightAt(1.5f), bob.HeightAt(0.5f)) << "the way back retraces the way there";
  float last = 0.5f;
  float highest = 0.0f;
  // 500 ticks are 10 s, five full cycles of one second up and one down.
  for (int i = 0; i < 500; ++i) {
    client.Tick(0.02f);
    const float y = model->transform().LocalPosition().y;
    // Out-quad is steepest at its start, with slope 2, so a frame moves at most 0.3 * 2 * 0.02 =
    // 0.012. A snap from 0.8 back to 0.5 would be 0.3 and fail.
    EXPECT_LT(std::abs(y - last), 0.3f * 2.0f * 0.02f + 1e-4f) << "frame " << i;
    highest = std::max(highest, y);
    last = y;
  }
  EXPECT_NEAR(highest, 0.8f, 1e-3f);
  EXPECT_GE(last, 0.5f - 1e-4f);
}

}  // namespace
}  // namespace gb
