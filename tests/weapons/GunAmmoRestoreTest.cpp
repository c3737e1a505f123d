// The rounds a restarted client puts back into its guns: a projectile gun's clip and
// reserve, a laser's energy, whether the gun has had its first frame (which loads the clip
// of a fresh gun) or not, and counts an edited profile could hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/GameContent.h"
#include "content/LaserGunPrefab.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "weapons/Gun.h"

namespace gb::test {
namespace {

class GunAmmoRestoreTest : public ::testing::Test {
 protected:
  GunAmmoRestoreTest() {
    GameContent::RegisterPrefabs(client);
    client.scenes().Register("Empty", [](Scene&) {});
    client.scenes().LoadSceneNow("Empty");
  }
  Gun& MakeGun(const std::string& resource) {
    GameObject* object = client.resources().Instantiate(client.scene(), resource);
    return *object->GetComponent<Gun>();
  }
  Client client;
};

TEST_F(GunAmmoRestoreTest, TheKeptRoundsComeBackBeforeOrAfterTheFirstFrame) {
  struct Case {
    std::string gun;
    bool started;  // the gun had its first frame before the rounds came back
    int clip, reserve;
    int clipAfter, reserveAfter;
    const char* what;
  };
  // The rifle holds 30 of at most 200; the laser's energy is its clip, at most 100; the hand
  // gun's reserve never runs out (its events show 999).
  const std::vector<Case> cases{
      {"Weapons/Rifle", false, 26, 30, 26, 30, "a rifle not yet started"},
      {"Weapons/Rifle", true, 26, 30, 26, 30, "a rifle in use"},
      {"Weapons/Rifle", false, 0, 8, 0, 8, "an empty clip stays empty"},
      {"Weapons/Rifle", true, -4, -1, 0, 0, "counts below zero"},
      {"Weapons/Rifle", true, 250, 300, 30, 170, "more than the gun holds"},
      {std::string(LaserGunPrefab::kPath), false, 37, 0, 37, 0, "a laser not yet started"},
      {std::string(LaserGunPrefab::kPath), true, 37, 0, 37, 0, "a laser in use"},
      {"Weapons/HandGun", false, 9, 200, 9, 200, "a hand gun not yet started"},
      {std::string(LaserGunPrefab::kPath), true, 500, 0, 100, 0, "more energy than the laser holds"},
  };
  for (const Case& k : cases) {
    Gun& gun = MakeGun(k.gun);
    // As a gun seated from its creation data has it, before any of it is put back.
    gun.FillAmmo(60);
    int shownClip = -1;
    gun.AmmoChangeDelegate.Add([&](int clip, int) { shownClip = clip; });
    if (k.started) client.Tick(0.02f);
    gun.RestoreAmmo(k.clip, k.reserve);
    client.Tick(0.02f);
    client.Tick(0.02f);
    EXPECT_EQ(gun.ClipRemain(), k.clipAfter) << k.what;
    EXPECT_EQ(gun.AmmoRemain(), k.reserveAfter) << k.what;
    EXPECT_EQ(shownClip, k.clipAfter) << k.what;
    client.scene().Destroy(&gun.gameObject());
    client.Tick(0.02f);
  }
}

}  // namespace
}  // namespace gb::test
