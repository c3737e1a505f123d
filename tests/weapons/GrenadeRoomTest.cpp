// Grenades thrown for real in a room of three clients: bounces, blasts, fuse and credit.
#include <gtest/gtest.h>

#include "data/CacheObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "weapons/GrenadeBullet.h"
#include "weapons/WeaponRoom.h"

namespace gb::test {
namespace {

constexpr int kGrenadeLauncher = 4;

// Null before a viewer's copy arrives and again once the grenade is gone; the tests wait on both.
GrenadeBullet* GrenadeOn(Client& viewer) { return viewer.scene().FindComponent<GrenadeBullet>(); }

// Where the blast of 2004 showed on `viewer`'s client (the last one popped).
const GameObject* BlastOn(Client& viewer) {
  const GameObject* found = nullptr;
  for (CacheObject* o : viewer.scene().FindComponents<CacheObject>()) {
    if (o->resourceID == GrenadeBullet::kExplosionEffectId) found = &o->gameObject();
  }
  // Null if no such effect is in the viewer's scene.
  return found;
}

TEST(GrenadeRoomTest, BouncesOffAWallAndBurstsOnAPropCreditedToAThrowerKilledInFlight) {
  // The wall is ahead of the thrower and the prop behind her, so a grenade thrown towards +z can
  // reach the prop only by coming back off the wall.
  WeaponRoom w(ArenaLayout{.wallZ = 3.5f, .propZ = -3.5f, .wallBounciness = 1.0f});
  // Ben stands near the prop, within the blast; Cid is far from both and must stay unhurt.
  w.Spawn(Vec3(0, 0.1f, 0), Vec3(2.0f, 0.1f, -2.6f), Vec3(-8, 0.1f, 8));
  w.Arm(w.a, kGrenadeLauncher, 8);
  // Lowered on every client's copy, so that all agree on his health and one blast is enough to
  // kill him.
  for (Actor* ben : w.Copies(w.b)) ben->hp = 50.0f;
  w.Tap(w.a, Vec3(0, 0, 1));
  GrenadeBullet* grenade = GrenadeOn(w.a);
  ASSERT_NE(grenade, nullptr);
  ASSERT_TRUE(w.room.StepUntil([&] { return GrenadeOn(w.b) != nullptr && GrenadeOn(w.c) != nullptr; }, 1.0f));
  // Cid kills the thrower while the grenade flies.
  w.On(w.c, w.a)->Hit(500.0f, Actor::Normal, w.Number(w.c));
  bool bounced = false;
  ASSERT_TRUE(w.room.StepUntil(
      [&] {
        // Must come first: once the grenade has left the scene, the `grenade` pointer may no
        // longer be used.
        if (GrenadeOn(w.a) == nullptr) return true;
        if (Rigidbody* body = grenade->gameObject().GetComponent<Rigidbody>()) {
          // It was thrown towards +z, so a clear speed towards -z before the blast shows the
          // bounce.
          if (body->velocity().z < -1.0f && !grenade->Exploded()) bounced = true;
        }
        return false;
      },
      5.5f));
  EXPECT_TRUE(bounced) << "the wall threw it back without setting it off";
  // Gives the blast and the removal time to reach the other clients.
  w.room.StepFor(0.3f);
  for (Client* viewer : w.All()) {
    const GameObject* blast = BlastOn(*viewer);
    ASSERT_NE(blast, nullptr) << viewer->Name();
    EXPECT_NEAR(blast->transform().Position().z, -3.5f, 0.6f) << viewer->Name() << ": at the prop";
    EXPECT_EQ(GrenadeOn(*viewer), nullptr) << viewer->Name() << ": gone everywhere";
  }
  const auto bens = w.DeathsOf(w.b);
  // One report from each client, and each must name Ann although she died before the blast.
  ASSERT_EQ(bens.size(), 3u);
  for (const auto& d : bens) EXPECT_EQ(d.killer, w.Number(w.a)) << d.viewer->Name();
  for (const auto& d : w.DeathsOf(w.a)) EXPECT_EQ(d.killer, w.Number(w.c));
  for (Actor* cid : w.Copies(w.c)) EXPECT_FLOAT_EQ(cid->hp, 100.0f);
}

TEST(GrenadeRoomTest, AGrenadeThatTouchesNothingBurstsAfterItsFuseAndSparesItsThrower) {
  WeaponRoom w;
  // Ben is about 1.8 units from Ann (1.5 across, 1.0 ahead), inside the blast; Cid is well outside
  // it.
  w.Spawn(Vec3(0, 0.1f, 0), Vec3(1.5f, 0.1f, 1.0f), Vec3(-8, 0.1f, 8));
  w.Arm(w.a, kGrenadeLauncher, 8);
  w.Tap(w.a, Vec3(0, 0, 1));
  GrenadeBullet* grenade = GrenadeOn(w.a);
  ASSERT_NE(grenade, nullptr);
  // Dropped at Ann's feet instead of thrown: it lies on the floor until the fuse ends.
  grenade->gameObject().GetComponent<Rigidbody>()->SetVelocity(Vec3(0.0f));
  w.room.StepFor(1.0f);
  // The copies only follow the thrower's grenade: no body, no colliders of their own.
  for (Client* viewer : {&w.b, &w.c}) {
    GrenadeBullet* copy = GrenadeOn(*viewer);
    ASSERT_NE(copy, nullptr) << viewer->Name();
    EXPECT_EQ(copy->gameObject().GetComponent<Rigidbody>(), nullptr) << viewer->Name();
    EXPECT_TRUE(copy->gameObject().GetComponentsInChildren<Collider>(true).empty()) << viewer->Name();
  }
  // 4.5 seconds have passed after this, so the fuse still burns; the further second below takes it
  // past five.
  w.room.StepFor(3.5f);
  EXPECT_FALSE(grenade->Exploded()) << "the fuse is five seconds";
  w.room.StepFor(1.0f);
  for (Client* viewer : w.All()) EXPECT_EQ(GrenadeOn(*viewer), nullptr) << viewer->Name();
  // The blast costs Ben 55, and each client's copy must show the same 45 left.
  for (Actor* ben : w.Copies(w.b)) EXPECT_FLOAT_EQ(ben->hp, 100.0f - 55.0f);
  for (Actor* ann : w.Copies(w.a)) EXPECT_FLOAT_EQ(ann->hp, 100.0f) << "never hurt by her own blast";
  for (Actor* cid : w.Copies(w.c)) EXPECT_FLOAT_EQ(cid->hp, 100.0f) << "out of reach";
}

}  // namespace
}  // namespace gb::test
