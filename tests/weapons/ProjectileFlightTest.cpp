// Projectiles and reloads on one client outside any room, where each rule can be checked
// against its formula: the circling path, the reload arithmetic.
#include <gtest/gtest.h>

#include <vector>

#include "content/GameContent.h"
#include "data/CacheManager.h"
#include "data/CacheObject.h"
#include "data/CoreDataManager.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "weapons/CircleBullet.h"
#include "weapons/ProjectileGun.h"

namespace gb::test {
namespace {

// Drives one client by hand, frame by frame, and compares projectile positions and ammunition
// counts with values worked out in advance. The fixture builds a fresh client with an empty scene
// for each test, so objects move only when the test calls Tick. Bullets come from the cache and
// are launched through Fire, while guns are created in the scene and driven through Reload or
// TriggerDown. A gun needs one Tick before its counts are set, because its first frame loads the
// clip.
class OfflineScene : public ::testing::Test {
 protected:
  // Prefabs are registered before the core data is initialised, and the scene before it is loaded
  // by name. A constructor cannot use the ASSERT macros, which return from the function, hence
  // EXPECT.
  OfflineScene() {
    GameContent::RegisterPrefabs(client);
    EXPECT_TRUE(CoreDataManager::Init(client));
    client.scenes().Register("Empty", [](Scene&) {});
    client.scenes().LoadSceneNow("Empty");
  }
  Client client;
};

TEST_F(OfflineScene, ACirclingShotIsAtTheFormulasPointsWhateverTheFrameRate) {
  constexpr float kPi = 3.1415927f;
  // Launched along +x from (3, 1, -2): the launch frame's forward is +x.
  const Vec3 start(3, 1, -2);
  for (const int frames_per_quarter : {7, 40}) {
    GameObject* object = CacheManager::PopCacheObject(client.scene(), 1805);
    ASSERT_NE(object, nullptr);
    auto* shot = object->GetComponent<CircleBullet>();
    ASSERT_NE(shot, nullptr);
    shot->radius = 2.0f;
    shot->circleMultiplier = 1.0f;
    shot->flySpeed = 0.0f;
    // Longer than the full loop, which takes 2 pi, about 6.28 s, at multiplier 1, so the shot is
    // still flying at the last mark.
    shot->maxFlyDuration = 10.0f;
    shot->Fire(0, start, Vec3(1, 0, 0), nullptr);
    // Read before the first Tick, so the marks are turned by the launch orientation. Half a loop,
    // (0, 0, 4) locally, lands at (7, 1, -2).
    const Quat launch = object->transform().Rotation();
    const float dt = (kPi / 2.0f) / static_cast<float>(frames_per_quarter);
    struct Mark {
      int quarters;
      Vec3 local;
    };
    // (-R sin t, 0, R (1 - cos t)) in the launch frame.
    const std::vector<Mark> marks{{1, Vec3(-2, 0, 2)}, {2, Vec3(0, 0, 4)}, {4, Vec3(0, 0, 0)}};
    int done = 0;
    for (const Mark& mark : marks) {
      // The count carries over between marks: at 7 frames a quarter the checks fall after 7, 14
      // and 28 ticks.
      for (; done < mark.quarters * frames_per_quarter; ++done) client.Tick(dt);
      const Vec3 expected = start + launch * mark.local;
      EXPECT_NEAR(glm::distance(object->transform().Position(), expected), 0.0f, 2e-3f)
          << mark.quarters << " quarter loops at " << frames_per_quarter << " frames each";
    }
    object->GetComponent<CacheObject>()->PushToCache();
  }
  // Its lifetime over, it goes back to the pool by itself.
  GameObject* object = CacheManager::PopCacheObject(client.scene(), 1805);
  auto* shot = object->GetComponent<CircleBullet>();
  shot->maxFlyDuration = 0.1f;
  shot->Fire(0, start, Vec3(0, 0, 1), nullptr);
  // Six frames make 0.12 s, just past the 0.1 s lifetime.
  for (int i = 0; i < 6; ++i) client.Tick(0.02f);
  EXPECT_FALSE(object->ActiveSelf());
}

// A projectile gun whose clip a test can set, as play would have left it.
class LoadedGun : public ProjectileGun {
 public:
  // Writes both counts directly, with no clamping and no reload.
  void Load(int clip, int reserve) {
    clipRemain = clip;
    ammoRemain = reserve;
  }
};

TEST_F(OfflineScene, AReloadRefillsTheWholeClipFromTheReserve) {
  struct Case {
    const char* name;
    bool infinite;
    int clip, reserve;
    bool reloads;
    int clipAfter, reserveAfter;
  };
  // A finite reload moves min(clipSize - clip, reserve): with 5 of 12 loaded, 20 in reserve gives
  // 7 and keeps 13, while 3 gives all and leaves the clip at 8.
  const std::vector<Case> cases{
      {"enough in reserve", false, 5, 20, true, 12, 13},
      {"reserve runs short", false, 5, 3, true, 8, 0},
      {"full clip", false, 12, 20, false, 12, 20},
      {"empty reserve", false, 5, 0, false, 5, 0},
      {"infinite: the reserve grows by what the clip held", true, 5, 200, true, 12, 205},
  };
  for (const Case& k : cases) {
    GameObject* object = client.scene().CreateObject("Gun");
    auto* gun = object->AddComponent<LoadedGun>();
    gun->clipSize = 12;
    gun->reloadDuration = 1.0f;
    gun->infiniteAmmo = k.infinite;
    client.Tick(0.02f);  // the first frame loads the (empty) clip
    gun->Load(k.clip, k.reserve);
    int starts = 0, progress = 0;
    gun->ReloadStartDelegate.Add([&](float) { ++starts; });
    gun->ReloadProgressDelegate.Add([&](float, bool) { ++progress; });
    gun->Reload();
    EXPECT_EQ(gun->Reloading(), k.reloads) << k.name;
    // 30 frames reach 0.6 s of the 1 s reload; the 25 below bring it to 1.1 s.
    for (int i = 0; i < 30; ++i) client.Tick(0.02f);
    EXPECT_EQ(gun->ClipRemain(), k.clip) << k.name << ": nothing moves before the reload completes";
    for (int i = 0; i < 25; ++i) client.Tick(0.02f);
    EXPECT_FALSE(gun->Reloading()) << k.name;
    EXPECT_EQ(gun->ClipRemain(), k.clipAfter) << k.name;
    EXPECT_EQ(gun->AmmoRemain(), k.reserveAfter) << k.name;
    EXPECT_EQ(starts, k.reloads ? 1 : 0) << k.name;
    if (!k.reloads) {
      EXPECT_EQ(progress, 0) << k.name;
    }
    client.scene().Destroy(object);
  }
}

TEST_F(OfflineScene, ALaserSetUpOnAProjectileGunSpendsRoundsAndLaunchesNothing) {
  GameObject* object = client.scene().CreateObject("Gun");
  auto* gun = object->AddComponent<LoadedGun>();
  gun->clipSize = 10;
  gun->bulletType = Bullet::BulletType::Laser;
  gun->bulletID = 1802;
  client.Tick(0.02f);
  // With no reserve a reload cannot refill the clip, so the rounds missing from it equal the shots
  // fired.
  gun->Load(10, 0);
  int fired = 0;
  gun->FireStartDelegate.Add([&] { ++fired; });
  gun->TriggerDown();
  for (int i = 0; i < 20; ++i) client.Tick(0.02f);
  EXPECT_GT(fired, 0);
  // Compared with the counted shots, so the check does not depend on the fire rate.
  EXPECT_EQ(gun->ClipRemain(), 10 - fired);
  EXPECT_TRUE(client.scene().FindComponents<Bullet>().empty());
}

}  // namespace
}  // namespace gb::test
