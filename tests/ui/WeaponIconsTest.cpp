/*
 * Registers the game's weapon icons in a sprite library and checks that each of the six loads at
 * the agreed size, is partly filled and differs from the others.
 */
#include <gtest/gtest.h>

#include <set>

#include "content/WeaponIcons.h"
#include "platform/ui/Sprite.h"

namespace gb {
namespace {

TEST(WeaponIconsTest, EveryGameWeaponHasItsOwnVisibleIcon) {
  SpriteLibrary sprites;
  WeaponIcons::RegisterGameWeapons(sprites);
  std::set<std::vector<std::uint8_t>> distinct;
  for (const char* name : {"HandGun", "Rifle", "Shotgun", "GrenadeLauncher", "CircleGun", "LaserGun"}) {
    const auto icon = sprites.Load(std::string("Icons/Weapons/") + name);
    ASSERT_NE(icon, nullptr) << name;
    EXPECT_EQ(icon->Size(), Vec2(WeaponIcons::kWidth, WeaponIcons::kHeight));
    std::size_t opaque = 0;
    // Alpha is the last of each pixel's four bytes, hence the start at 3 and the step of 4.
    for (std::size_t i = 3; i < icon->rgba.size(); i += 4) opaque += icon->rgba[i] == 255 ? 1 : 0;
    // A silhouette: some of the picture, never all of it.
    EXPECT_GT(opaque, icon->rgba.size() / 4 / 10) << name;
    // Size / 4 is the number of pixels, so the opaque share must lie between a tenth and a half.
    EXPECT_LT(opaque, icon->rgba.size() / 4 / 2) << name;
    distinct.insert(icon->rgba);
  }
  EXPECT_EQ(distinct.size(), 6u) << "no two weapons look the same";
}

}  // namespace
}  // namespace gb
