// The projectile guns fired for real in a room of three clients: rate, clip and reload,
// spreads and bursts, every client flying the same shots and agreeing on the hits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "content/MonsterPrefab.h"
#include "content/WeaponTable.h"
#include "monsters/Mob.h"
#include "platform/audio/HeadlessAudio.h"
#include "platform/audio/IAudio.h"
#include "platform/net/RemoteCallRefusals.h"
#include "rules/HitAuthority.h"
#include "rules/RemoteCalls.h"
#include "support/LogCapture.h"
#include "weapons/ProjectileGun.h"
#include "weapons/WeaponRoom.h"

namespace gb::test {
namespace {

constexpr int kHandGun = 1, kRifle = 2, kShotgun = 3, kCircleGun = 5;

float DegreesBetween(const Vec3& u, const Vec3& v) {
  const float c = glm::dot(glm::normalize(u), glm::normalize(v));
  return glm::degrees(std::acos(std::clamp(c, -1.0f, 1.0f)));
}

TEST(ProjectileGunRoomTest, ARifleHeldEmptiesItsClipAtTheFrameRoundedRateAndReloadsOnTheLastShot) {
  WeaponRoom w;
  // Ann shoots at the wall, away from everybody.
  w.Spawn(Vec3(0, 0.1f, 0), Vec3(-6, 0.1f, 0), Vec3(6, 0.1f, 0));
  Gun* rifle = w.Arm(w.a, kRifle, 90);
  ASSERT_EQ(rifle->ClipRemain(), 30);
  ASSERT_EQ(rifle->AmmoRemain(), 60);
  w.RecordShots(w.a);
  std::vector<std::uint64_t> shot_frames;
  std::uint64_t reload_frame = 0;
  rifle->FireStartDelegate.Add([&] { shot_frames.push_back(w.a.time().FrameCount()); });
  rifle->ReloadStartDelegate.Add([&](float) { reload_frame = w.a.time().FrameCount(); });

  Actor* ann = w.On(w.a, w.a);
  ann->Aim(Vec3(0, 0, 1));
  // 0.03 s frames: the 0.1 s interval runs out in the fourth frame after a shot.
  for (int frame = 0; frame < 160 && reload_frame == 0; ++frame) {
    ann->TriggerDown();  // held, as the player's control presses it every frame
    w.room.Step(0.03f);
  }
  ASSERT_EQ(shot_frames.size(), 30u);
  for (std::size_t i = 1; i < shot_frames.size(); ++i) EXPECT_EQ(shot_frames[i] - shot_frames[i - 1], 4u) << i;
  EXPECT_EQ(reload_frame, shot_frames.back());
  EXPECT_TRUE(rifle->Reloading());
  EXPECT_FALSE(rifle->TriggerIsDown());
  EXPECT_EQ(rifle->ClipRemain(), 0);
  w.room.StepFor(0.3f);
  for (Client* viewer : w.All()) EXPECT_EQ(w.ShotsOn(*viewer), 30) << viewer->Name();

  // The reload puts a full clip in after its 1.8 s, and not before.
  w.room.StepFor(1.2f);
  EXPECT_TRUE(rifle->Reloading());
  w.room.StepFor(0.5f);
  EXPECT_FALSE(rifle->Reloading());
  EXPECT_EQ(rifle->ClipRemain(), 30);
  EXPECT_EQ(rifle->AmmoRemain(), 30);
}

TEST(ProjectileGunRoomTest, AShotgunBlastIsSixProjectilesEachWithinTheSpreadForOneRound) {
  WeaponRoom w;
  w.Spawn(Vec3(0, 0.1f, 0), Vec3(-6, 0.1f, 0), Vec3(6, 0.1f, 0));
  auto* shotgun = static_cast<ProjectileGun*>(w.Arm(w.a, kShotgun, 24));
  const int clip = shotgun->ClipRemain();
  w.RecordShots(w.a);
  const Vec3 aim(1, 0, 2);
  w.Tap(w.a, aim);
  w.room.StepFor(0.3f);
  EXPECT_EQ(shotgun->ClipRemain(), clip - 1);
  for (Client* viewer : w.All()) {
    EXPECT_EQ(w.ShotsOn(*viewer), 6) << viewer->Name();
    auto* audio = dynamic_cast<HeadlessAudio*>(&IAudio::Of(*viewer));
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->CountPlays(shotgun->fireSound), 6) << viewer->Name();
  }
  std::vector<float> angles;
  for (const auto& s : w.shots) {
    if (s.viewer != &w.a) continue;
    EXPECT_LE(DegreesBetween(s.dir, aim), shotgun->aimSpread + 1e-3f);
    EXPECT_NEAR(s.dir.y, 0.0f, 1e-5f) << "turned about the vertical only";
    angles.push_back(DegreesBetween(s.dir, aim));
  }
  std::sort(angles.begin(), angles.end());
  EXPECT_GT(angles.back() - angles.front(), 0.1f) << "each pellet draws its own angle";
  // Every client flies the same six directions.
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(w.shots[i].dir, w.shots[i + 6].dir);
    EXPECT_EQ(w.shots[i].dir, w.shots[i + 12].dir);
  }
}

TEST(ProjectileGunRoomTest, ABurstLaunchesAtZeroOneAndTwoTenthsOfASecond) {
  WeaponRoom w;
  w.Spawn(Vec3(0, 0.1f, 0), Vec3(-6, 0.1f, 0), Vec3(6, 0.1f, 0));
  auto* gun = static_cast<ProjectileGun*>(w.Arm(w.a, kCircleGun, 40));
  ASSERT_EQ(gun->fireCount, 3);
  ASSERT_FLOAT_EQ(gun->fireDuration, 0.3f);
  w.RecordShots(w.a);
  double shot_at = -1.0;
  gun->FireStartDelegate.Add([&] { shot_at = w.a.time().GameTime(); });
  w.Tap(w.a, Vec3(0, 0, 1));
  w.room.StepFor(0.5f);
  std::vector<double> times;
  for (const auto& s : w.shots) {
    if (s.viewer == &w.a) times.push_back(s.time - shot_at);
  }
  ASSERT_EQ(times.size(), 3u);
  // Within the frame the wait ends in.
  EXPECT_NEAR(times[0], 0.0, 1e-6);
  EXPECT_NEAR(times[1], 0.1, 0.0201);
  EXPECT_NEAR(times[2], 0.2, 0.0201);
  EXPECT_GE(times[1], 0.1 - 1e-6);
  EXPECT_EQ(gun->ClipRemain(), 23) << "one round for the whole burst";
  for (Client* viewer : w.All()) EXPECT_EQ(w.ShotsOn(*viewer), 3) << viewer->Name();
}

TEST(ProjectileGunRoomTest, SwitchingAwayMidReloadAndBackRestartsTheReload) {
  WeaponRoom w;
  w.Spawn(Vec3(0, 0.1f, 0), Vec3(-6, 0.1f, 0), Vec3(6, 0.1f, 0));
  Gun* rifle = w.Arm(w.a, kRifle, 90, 0);
  w.Arm(w.a, kHandGun, 999, 1);
  Actor* ann = w.On(w.a, w.a);
  ann->SwitchGun(0);
  w.Tap(w.a, Vec3(0, 0, 1));
  std::vector<float> starts;
  rifle->ReloadStartDelegate.Add([&](float d) { starts.push_back(d); });
  ann->Reload();
  ASSERT_TRUE(rifle->Reloading());
  w.room.StepFor(1.0f);
  ann->SwitchGun(1);
  w.room.StepFor(1.0f);
  EXPECT_TRUE(rifle->Reloading()) << "frozen while hidden";
  ann->SwitchGun(0);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_FLOAT_EQ(starts[1], rifle->reloadDuration);
  w.room.StepFor(1.6f);
  EXPECT_TRUE(rifle->Reloading()) << "started over, at full length";
  w.room.StepFor(0.3f);
  EXPECT_FALSE(rifle->Reloading());
  EXPECT_EQ(rifle->ClipRemain(), 30);

  // A roll aborts a reload and the trigger.
  ann->TriggerDown();
  w.room.Step();
  ann->Reload();
  ASSERT_TRUE(rifle->Reloading());
  ann->TriggerDown();
  ann->RollStart(0.5f);
  EXPECT_FALSE(rifle->Reloading());
  EXPECT_FALSE(rifle->TriggerIsDown());
  EXPECT_EQ(rifle->ClipRemain(), 29);
}

TEST(ProjectileGunRoomTest, NobodyIsHitByHisOwnShotsAndEveryClientSeesTheSameHits) {
  WeaponRoom w;
  // Ben in front of Ann's muzzle; Ann also shoots back through herself.
  w.Spawn(Vec3(0, 0.1f, 0), Vec3(0.3f, 0.1f, 5), Vec3(8, 0.1f, -3));
  Gun* rifle = w.Arm(w.a, kRifle, 90);
  static_cast<ProjectileGun*>(rifle)->aimSpread = 0.0f;
  Actor* ann = w.On(w.a, w.a);
  ann->Aim(Vec3(0, 0, -1));
  for (int i = 0; i < 10; ++i) {
    ann->TriggerDown();
    w.room.Step();
  }
  ann->TriggerUp();
  w.room.StepFor(0.5f);
  for (Actor* copy : w.Copies(w.a)) EXPECT_FLOAT_EQ(copy->hp, 100.0f);
  w.Tap(w.a, Vec3(0, 0, 1));
  w.room.StepFor(0.5f);
  for (Actor* copy : w.Copies(w.b)) EXPECT_FLOAT_EQ(copy->hp, 100.0f - rifle->bulletDamage);
  for (Actor* copy : w.Copies(w.a)) EXPECT_FLOAT_EQ(copy->hp, 100.0f);
}

TEST(ProjectileGunRoomTest, ShotsForAnotherPlayersGunAndBadHitsAreRefusedWhereTheyArrive) {
  WeaponRoom w;
  w.Spawn(Vec3(0, 0.1f, 0), Vec3(0.3f, 0.1f, 5), Vec3(8, 0.1f, -3));
  w.Arm(w.a, kRifle, 90);
  LogCapture log;
  // Ben speaks for Ann's gun; Cid sends a hit that would heal Ben.
  w.On(w.b, w.a)->CurrentGun()->netView->Send<calls::gun::FireProjectile>(RpcTarget::All, 1802, 500.0f,
                                                                          Vec3(0.3f, 1, 1), Vec3(0, 0, 1));
  w.On(w.c, w.b)->netView->RpcWithValues(std::string(calls::character::Hit::kName), RpcTarget::All,
                                         NetValues{-30.0f, 0, Vec3(0), Vec3(0, 0, -1), w.Number(w.c), 0, 0});
  w.room.StepFor(0.5f);
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "projectile from player"), 3);
  for (Client* c : {&w.a, &w.b, &w.c}) {
    EXPECT_EQ(HitAuthority::Of(*c).Refused(), 1) << "the shot, counted on " << c->Name();
    EXPECT_EQ(RemoteCallRefusals::Of(*c).Refused(calls::character::Hit::kName), 1u)
        << "the negative hit breaks the call's range, on " << c->Name();
  }
  for (Actor* copy : w.Copies(w.b)) EXPECT_FLOAT_EQ(copy->hp, 100.0f);
  EXPECT_TRUE(w.room.Net(w.b).InRoom());

  // Values that are not numbers never cross the wire (the room drops their sender); a
  // shot that holds one is refused before it places anything.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto* gun = static_cast<ProjectileGun*>(w.On(w.a, w.a)->CurrentGun());
  gun->RPCFireProjectile(1802, 10.0f, Vec3(nan, 1, 1), Vec3(0, 0, 1));
  gun->RPCFireProjectile(1802, std::numeric_limits<float>::infinity(), Vec3(0, 1, 1), Vec3(0, 0, 1));
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "is not a number refused"), 2);
}

TEST(ProjectileGunRoomTest, ShotsAndGrenadesHurtAMonsterOnEveryClient) {
  WeaponRoom w;
  w.Spawn(Vec3(0, 0.1f, 0), Vec3(-8, 0.1f, 0), Vec3(8, 0.1f, 0));
  GameObject* made =
      w.room.Net(w.a).InstantiateRoomObject(MonsterPrefab::kPath, Vec3(0.3f, 0.1f, 5.0f), kIdentityRotation);
  ASSERT_NE(made, nullptr);
  const std::uint32_t view = made->GetComponent<NetworkView>()->ViewId();
  auto mob_on = [&](Client& viewer) -> Mob* {
    NetworkView* v = w.room.Net(viewer).FindView(view);
    return v != nullptr ? v->gameObject().GetComponent<Mob>() : nullptr;
  };
  ASSERT_TRUE(w.room.StepUntil([&] { return mob_on(w.b) != nullptr && mob_on(w.c) != nullptr; }));
  w.room.StepFor(0.1f);
  Gun* rifle = w.Arm(w.a, kRifle, 90);
  static_cast<ProjectileGun*>(rifle)->aimSpread = 0.0f;
  w.Tap(w.a, Vec3(0, 0, 1));
  w.room.StepFor(0.5f);
  for (Client* viewer : w.All()) {
    ASSERT_NE(mob_on(*viewer), nullptr);
    EXPECT_FLOAT_EQ(mob_on(*viewer)->health, mob_on(*viewer)->hpMax - rifle->bulletDamage) << viewer->Name();
  }
  // A grenade bursts on the monster itself.
  Gun* launcher = w.Arm(w.a, 4, 8, 1);
  w.Tap(w.a, Vec3(0, 0, 1));
  w.room.StepFor(1.5f);
  for (Client* viewer : w.All()) {
    EXPECT_FLOAT_EQ(mob_on(*viewer)->health, mob_on(*viewer)->hpMax - rifle->bulletDamage - launcher->bulletDamage)
        << viewer->Name();
  }
}

// Each projectile weapon, fired at Ben until he dies: every client records one death,
// Ben's, by Ann. Ben stands straight ahead of Ann's muzzle; the circle gun's shots cross
// that line after half a loop, 2R + v pi / m ahead.
class FiredToAKill : public ::testing::TestWithParam<int> {};

TEST_P(FiredToAKill, EveryClientAgreesWhoDiedAndByWhom) {
  const int gun_id = GetParam();
  const WeaponStats& row = *WeaponTable::Find(gun_id);
  const float ahead =
      row.circleRadius > 0.0f ? 2.0f * row.circleRadius + row.flySpeed * 3.1415927f / row.circleMultiplier : 3.5f;
  WeaponRoom w;
  // The muzzle is 0.3 to the right of a character facing +z.
  w.Spawn(Vec3(0, 0.1f, 0), Vec3(0.3f, 0.1f, 1.0f + ahead), Vec3(-8, 0.1f, -4));
  w.Arm(w.a, gun_id, 200);
  Actor* ann = w.On(w.a, w.a);
  ann->Aim(Vec3(0, 0, 1));
  const bool killed = w.room.StepUntil(
      [&] {
        ann->TriggerDown();
        for (Actor* copy : w.Copies(w.b)) {
          if (!copy->Died()) return false;
        }
        return true;
      },
      30.0f);
  ASSERT_TRUE(killed) << "weapon " << gun_id;
  w.room.StepFor(0.5f);
  const auto deaths = w.DeathsOf(w.b);
  ASSERT_EQ(deaths.size(), 3u);
  for (const auto& d : deaths) EXPECT_EQ(d.killer, w.Number(w.a)) << d.viewer->Name();
  EXPECT_EQ(w.deaths.size(), 3u) << "nobody else died";
  for (Actor* copy : w.Copies(w.a)) EXPECT_FLOAT_EQ(copy->hp, 100.0f);
  for (Actor* copy : w.Copies(w.c)) EXPECT_FLOAT_EQ(copy->hp, 100.0f);
}

INSTANTIATE_TEST_SUITE_P(EveryProjectileWeapon, FiredToAKill, ::testing::Values(1, 2, 3, 4, 5),
                         [](const auto& info) { return "Weapon" + std::to_string(info.param); });

}  // namespace
}  // namespace gb::test
