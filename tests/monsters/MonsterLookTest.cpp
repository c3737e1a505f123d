// The monster on one client outside any room: its death poses, and how its body shows the
// animator's run and death.
#include <gtest/gtest.h>

#include <set>

#include "content/GameContent.h"
#include "content/MonsterLook.h"
#include "content/MonsterPrefab.h"
#include "data/CoreDataManager.h"
#include "monsters/Mob.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace gb {
namespace {

class MonsterLookTest : public ::testing::Test {
 protected:
  // Prefabs are registered and the scene loaded before a test calls Spawn, which needs both. Init
  // is checked with EXPECT because ASSERT cannot be used in a constructor.
  MonsterLookTest() {
    GameContent::RegisterPrefabs(client);
    client.scenes().Register("Arena", [](Scene&) {});
    client.scenes().LoadSceneNow("Arena");
    EXPECT_TRUE(CoreDataManager::Init(client));
  }
  Mob* Spawn(const Vec3& at = Vec3(0.0f)) {
    GameObject* object = client.resources().Instantiate(client.scene(), MonsterPrefab::kPath, at);
    return object != nullptr ? object->GetComponent<Mob>() : nullptr;
  }
  // Expects the prefab to have a child called Pivot; the result of Find is used without a null
  // check.
  Transform& Pivot(Mob& mob) { return mob.gameObject().transform().Find("Pivot")->gameObject().transform(); }
  Client client;
};

TEST_F(MonsterLookTest, EveryDeathPicksOneOfTheFivePosesAndTheBodyShowsIt) {
  std::set<int> poses;
  for (int i = 0; i < 40; ++i) {
    // The bodies are not removed between rounds, so each monster gets its own place 3 units
    // further on.
    Mob* mob = Spawn(Vec3(static_cast<float>(i) * 3.0f, 0.0f, 0.0f));
    ASSERT_NE(mob, nullptr);
    client.Tick(0.02f);
    mob->Hit(150.0f, 1);
    ASSERT_TRUE(mob->Died());
    const int pose = mob->gameObject().GetComponent<Animator>()->GetInteger("DeathRnd");
    ASSERT_GE(pose, 0);
    ASSERT_LE(pose, 4);
    poses.insert(pose);
    // 30 frames of 0.02 s give the body 0.6 s to finish falling.
    for (int f = 0; f < 30; ++f) client.Tick(0.02f);
    auto* look = mob->gameObject().GetComponent<MonsterLook>();
    EXPECT_EQ(look->DeathPose(), pose);
    const Quat shown = Pivot(*mob).LocalRotation();
    // A quaternion and its negative are the same rotation, hence the absolute value; 0.999 allows
    // about 5 degrees.
    EXPECT_GT(std::abs(glm::dot(shown, MonsterLook::DeathRotation(pose))), 0.999f) << "fallen into pose " << pose;
  }
  // With five equally likely poses, forty draws miss one with a chance of about 5 × 0.8^40, below
  // 0.1 percent.
  EXPECT_EQ(poses.size(), 5u) << "forty deaths show every pose";
}

TEST_F(MonsterLookTest, RunningBobsTheBodyAndSwingsTheArmsStandingHoldsItStill) {
  Mob* mob = Spawn();
  auto* animator = mob->gameObject().GetComponent<Animator>();
  Transform& arm = mob->gameObject().transform().Find("Pivot")->Find("ArmL")->gameObject().transform();
  animator->SetBool("Run", true);
  float highest = 0.0f;
  float widestSwing = 0.0f;
  for (int f = 0; f < 40; ++f) {
    client.Tick(0.02f);
    highest = std::max(highest, Pivot(*mob).LocalPosition().y);
    // w is the cosine of half the angle, so this is 0 at rest, and the 0.02 required below is a
    // swing of about 23 degrees. The maximum is kept because a swinging arm passes through rest
    // again and again.
    widestSwing = std::max(widestSwing, 1.0f - std::abs(arm.LocalRotation().w));
  }
  EXPECT_GT(highest, 0.05f);
  EXPECT_GT(widestSwing, 0.02f);
  EXPECT_TRUE(mob->gameObject().GetComponent<MonsterLook>()->Running());
  animator->SetBool("Run", false);
  // A single frame must be enough to bring body and arm back exactly, with no easing out.
  client.Tick(0.02f);
  EXPECT_FLOAT_EQ(Pivot(*mob).LocalPosition().y, 0.0f);
  EXPECT_FLOAT_EQ(arm.LocalRotation().w, 1.0f);
}

}  // namespace
}  // namespace gb
