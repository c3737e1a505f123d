/*
 * Exercises a pool that reuses game objects: a pop hands out an idle copy for a resource id or
 * builds one from its prefab, and a push switches the copy off and keeps it under the scene's
 * manager. The fixture gives one client small data tables, which lead from id to prefab name, and
 * prefabs to match. The tests then mix pops, pushes and frames to check reuse order, timed
 * returns, the limit on idle copies, failures and the manager's life within its scene. Destruction
 * and delayed pushes complete during Tick, so several checks need a frame first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "data/CacheManager.h"
#include "data/CacheObject.h"
#include "data/CoreDataManager.h"
#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "support/LogCapture.h"

namespace gb {
namespace {

// Counts how often its copy is switched on, to see a pop hand out the same object again.
class Probe : public Component {
 public:
  // Runs when the copy is made and again when it is reactivated, so one pop, a push and a second
  // pop give 2.
  void OnEnable() override { ++enables; }
  int enables = 0;
};

constexpr int kBullet = 1801;
constexpr int kEffect = 2002;
// Listed in the resource table, but no prefab is registered under its name.
constexpr int kNoPrefab = 2003;
// Its prefab exists and can be built, but carries no CacheObject, so the pool cannot take the copy
// back.
constexpr int kNoCacheObject = 2004;

class CachePoolTest : public ::testing::Test {
 protected:
  CachePoolTest() {
    Resources& r = client.resources();
    r.SetText("Data/WeaponPrefab", "1,Weapons/A\n");
    r.SetText("Data/ItemPrefab", "1,Items/A\n");
    r.SetText("Data/ResourceData",
              "1801,Bullets/Test\n2002,Effects/Flash\n2003,Effects/Missing\n2004,Effects/Plain\n2005,\"\"\n");
    r.SetText("Data/WeaponData", "1,1\n");
    r.RegisterPrefab("Bullets/Test", [](GameObject& root) {
      root.AddComponent<CacheObject>();
      root.AddComponent<Probe>();
      // Away from the origin, so a test can tell that a new copy keeps the prefab's own position.
      root.transform().SetPosition(Vec3(0, 5, 0));
    });
    r.RegisterPrefab("Effects/Flash", [](GameObject& root) {
      auto* cache = root.AddComponent<CacheObject>();
      cache->autoPushToCache = true;
      cache->autoPushDuration = 1.0f;
    });
    r.RegisterPrefab("Effects/Plain", [](GameObject&) {});
    client.scenes().Register("A", [](Scene&) {});
    client.scenes().Register("B", [](Scene&) {});
    client.scenes().LoadSceneNow("A");
  }
  Scene& scene() { return client.scene(); }
  // Uses the client's current scene on each call, so a pop after a scene change goes to the new
  // scene's manager.
  GameObject* Pop(int id) { return CacheManager::PopCacheObject(scene(), id); }
  static void Push(GameObject* copy) { copy->GetComponent<CacheObject>()->PushToCache(); }
  // An id that was never pooled has no stack yet and counts as 0. Asking also creates the manager
  // if the scene has none.
  std::size_t Idle(int id) {
    auto& stacks = CacheManager::Instance(scene()).cachedInstances;
    return stacks.contains(id) ? stacks.at(id).size() : 0;
  }
  // Steps frames of 0.1 s until `seconds` of game time have passed.
  void Run(float seconds) {
    // Rounded, not truncated, so a product a hair below 9 still gives nine frames.
    for (long i = 0; i < std::lround(seconds * 10.0f); ++i) client.Tick(0.1f);
  }

  Client client;
  test::LogCapture log;
};

TEST_F(CachePoolTest, PushedCopyComesBackActive) {
  GameObject* first = Pop(kBullet);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetComponent<CacheObject>()->resourceID, kBullet);
  EXPECT_EQ(first->transform().Position(), Vec3(0, 5, 0)) << "made at the prefab's own pose";
  // Moved off the prefab's pose, so the later check can tell a kept world position from a reset
  // one.
  first->transform().SetPosition(Vec3(3, 0, 0));
  Push(first);
  EXPECT_FALSE(first->ActiveSelf());
  EXPECT_EQ(first->transform().Parent(), &CacheManager::Instance(scene()).transform());
  EXPECT_EQ(first->transform().Position(), Vec3(3, 0, 0)) << "re-parenting keeps the world pose";
  GameObject* again = Pop(kBullet);
  EXPECT_EQ(again, first);
  EXPECT_TRUE(again->ActiveInHierarchy());
  EXPECT_EQ(again->GetComponent<Probe>()->enables, 2);
  EXPECT_EQ(Idle(kBullet), 0u);
}

TEST_F(CachePoolTest, IdleCopiesComeBackLastInFirstOut) {
  GameObject* a = Pop(kBullet);
  GameObject* b = Pop(kBullet);
  GameObject* c = Pop(kBullet);
  Push(a);
  Push(b);
  Push(c);
  EXPECT_EQ(Pop(kBullet), c);
  EXPECT_EQ(Pop(kBullet), b);
  EXPECT_EQ(Pop(kBullet), a);
  EXPECT_NE(Pop(kBullet), a) << "an empty stack makes a new copy";
}

TEST_F(CachePoolTest, MaxPoolSizeCapsIdleCopiesOnly) {
  // With a cap of 10, eleven copies are popped and pushed: ten stay idle and the last is
  // destroyed. With a cap of 0 the single copy is destroyed, so 0 means that nothing is kept and
  // not that there is no limit.
  for (int cap : {10, 0}) {
    CacheManager::Instance(scene()).maxPoolSize = cap;
    std::vector<GameObject*> in_use;
    in_use.reserve(static_cast<std::size_t>(cap) + 1);
    for (int i = 0; i < cap + 1; ++i) in_use.push_back(Pop(kBullet));
    for (GameObject* copy : in_use) ASSERT_NE(copy, nullptr) << "copies in use are never capped";
    // A Ref turns empty once its object is gone, so it can still be asked after the frame, when
    // the raw pointer must not be used. Right after the push the surplus copy is only marked,
    // which is why it can be read once more.
    std::vector<Ref<GameObject>> refs(in_use.begin(), in_use.end());
    for (GameObject* copy : in_use) Push(copy);
    EXPECT_EQ(Idle(kBullet), static_cast<std::size_t>(cap));
    EXPECT_TRUE(refs.back()->IsDestroyed()) << "the surplus copy is destroyed, cap " << cap;
    client.Tick(0.1f);
    EXPECT_FALSE(refs.back());
    // Empties the stack for the next pass, whose expected idle count of 0 would otherwise meet ten
    // leftover copies.
    for (int i = 0; i < cap; ++i) Pop(kBullet);
  }
}

TEST_F(CachePoolTest, AutoPushReturnsTheCopyAfterItsDuration) {
  GameObject* flash = Pop(kEffect);
  ASSERT_NE(flash, nullptr);
  Run(0.9f);
  EXPECT_TRUE(flash->ActiveSelf());
  Run(0.1f);
  EXPECT_FALSE(flash->ActiveSelf()) << "idle one second after its pop";
  EXPECT_EQ(Idle(kEffect), 1u);
}

TEST_F(CachePoolTest, AHandPushEndsThePendingAutoPush) {
  GameObject* flash = Pop(kEffect);
  Run(0.5f);
  Push(flash);
  // The copy was pushed by hand at 0.5 s. Running on to 1.5 s passes the moment at 1.0 s when its
  // automatic return was due, and a return still pending would have stacked it a second time.
  Run(1.0f);
  EXPECT_EQ(Idle(kEffect), 1u) << "on the stack once, not twice";
  // Popped again at once: the old return must not cut the new copy's second short.
  EXPECT_EQ(Pop(kEffect), flash);
  Run(0.9f);
  EXPECT_TRUE(flash->ActiveSelf());
  Run(0.1f);
  EXPECT_FALSE(flash->ActiveSelf());
}

TEST_F(CachePoolTest, DelayedPushOfZeroWaitsForTheNextFrame) {
  GameObject* bullet = Pop(kBullet);
  // A push with a delay goes through the frame loop even when the delay is 0, unlike the push
  // without an argument, which acts at once.
  bullet->GetComponent<CacheObject>()->PushToCache(0.0f);
  EXPECT_TRUE(bullet->ActiveSelf());
  client.Tick(0.1f);
  EXPECT_FALSE(bullet->ActiveSelf());
  EXPECT_EQ(Idle(kBullet), 1u);
}

// warnings lists the complete expected texts in the order they are logged by one pop.
struct PopFailure {
  const char* name;
  int id;
  std::vector<std::string> warnings;
};

class PoolPopFailures : public CachePoolTest, public ::testing::WithParamInterface<PopFailure> {};

TEST_P(PoolPopFailures, ReturnNoneAfterTheirWarnings) {
  // The comma operator asks for the manager first. That creates its object before the count is
  // taken, so it is not mistaken for a copy left behind.
  const std::size_t objects_before = (CacheManager::Instance(scene()), scene().ObjectCount());
  // The second attempt must fail with the same warnings, which shows that a failure is not
  // remembered.
  for (int attempt = 0; attempt < 2; ++attempt) {
    log.Clear();
    EXPECT_EQ(Pop(GetParam().id), nullptr);
    EXPECT_EQ(log.Texts(LogLevel::Warning), GetParam().warnings) << "every pop tries and warns again";
  }
  // Lets a copy that was built and then marked for destruction leave the scene before the objects
  // are counted.
  client.Tick(0.1f);
  EXPECT_EQ(scene().ObjectCount(), objects_before) << "no copy is left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PoolPopFailures,
    ::testing::Values(
        PopFailure{"no_table_entry", 4242, {"Data not found: id=4242", "Resource not found, ID: 4242"}},
        PopFailure{"empty_name", 2005, {"Resource not found, ID: 2005"}},
        PopFailure{"no_prefab", kNoPrefab, {"Resource not found, ID: 2003 ResourceName: Effects/Missing"}},
        PopFailure{"no_cache_object", kNoCacheObject, {"Prefab does NOT contain CacheObject script, ID: 2004"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CachePoolTest, SceneChangeMakesAFreshManagerAndCopies) {
  GameObject* bullet = Pop(kBullet);
  Push(bullet);
  // These handles watch without keeping anything alive, so they show that the scene change
  // destroyed both the idle copy and its manager.
  Ref<GameObject> old_copy(bullet);
  Ref<CacheManager> old_manager(&CacheManager::Instance(scene()));
  client.scenes().LoadSceneNow("B");
  EXPECT_FALSE(old_copy);
  EXPECT_FALSE(old_manager);
  GameObject* fresh = Pop(kBullet);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(scene().FindObject("CacheManager"), nullptr);
  EXPECT_EQ(&CacheManager::Instance(scene()).gameObject(), scene().FindObject("CacheManager"));
}

TEST_F(CachePoolTest, AnIdleCopyDestroyedElsewhereIsNeverHandedOut) {
  GameObject* a = Pop(kBullet);
  GameObject* b = Pop(kBullet);
  Push(a);
  Push(b);
  // b lies on top of the stack and is only marked at this point, so the pop has to pass over it to
  // reach a. The second half covers the other state, where a frame has already removed the object.
  scene().Destroy(b);
  EXPECT_EQ(Pop(kBullet), a) << "marked for destruction: skipped";
  Push(a);
  scene().Destroy(a);
  client.Tick(0.1f);
  GameObject* c = Pop(kBullet);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->IsDestroyed());
}

TEST_F(CachePoolTest, AManagerPlacedInTheSceneRegistersAndAReplacedOneLeavesTheRegistration) {
  GameObject* first = scene().CreateObject("pool1");
  auto* m1 = first->AddComponent<CacheManager>();
  EXPECT_EQ(&CacheManager::Instance(scene()), m1);
  auto* m2 = scene().CreateObject("pool2")->AddComponent<CacheManager>();
  EXPECT_EQ(&CacheManager::Instance(scene()), m2) << "the newest manager replaces the registration";
  // The first manager is no longer the registered one, so its destruction must leave m2 in place.
  scene().Destroy(first);
  client.Tick(0.1f);
  EXPECT_EQ(&CacheManager::Instance(scene()), m2);
  scene().Destroy(&m2->gameObject());
  client.Tick(0.1f);
  // The two placed managers sat on objects named pool1 and pool2, so nothing bears this name until
  // Instance has to make a manager itself.
  EXPECT_EQ(scene().FindObject("CacheManager"), nullptr);
  CacheManager& m3 = CacheManager::Instance(scene());
  EXPECT_EQ(m3.gameObject().Name(), "CacheManager");
}

}  // namespace
}  // namespace gb
