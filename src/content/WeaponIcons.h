#pragma once
// The weapon icons of the HUD's weapon panel, painted in code (the repository holds no
// pictures): one sprite per weapon resource of the weapon table, at "Icons/" followed by
// the resource name ("Icons/Weapons/Rifle"), 96 x 48 pixels, a light silhouette of the gun
// with a dark outline on a clear background. Unknown names get a plain gun shape.
#include <string>
#include <vector>

namespace gb {

class SpriteLibrary;
struct Sprite;

class WeaponIcons {
 public:
  static constexpr int kWidth = 96;
  static constexpr int kHeight = 48;

  // Registers the icon of every weapon resource given (the weapon table's second cells).
  static void Register(SpriteLibrary& sprites, const std::vector<std::string>& weapon_resources);
  // The game's six weapons: Weapons/HandGun, Rifle, Shotgun, GrenadeLauncher, CircleGun, LaserGun.
  static void RegisterGameWeapons(SpriteLibrary& sprites);
  static Sprite Paint(const std::string& weapon_resource);
};

}  // namespace gb
