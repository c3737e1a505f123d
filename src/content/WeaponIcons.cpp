#include "content/WeaponIcons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/ui/Sprite.h"

namespace gb {
namespace {

// A coverage mask of the icon, painted with rectangles and discs, then turned into
// colour with a one-pixel outline so the icon reads over any panel.
struct Mask {
  std::vector<std::uint8_t> on = std::vector<std::uint8_t>(WeaponIcons::kWidth * WeaponIcons::kHeight, 0);
  void Rect(int x, int y, int w, int h) {
    for (int j = std::max(y, 0); j < std::min(y + h, WeaponIcons::kHeight); ++j) {
      for (int i = std::max(x, 0); i < std::min(x + w, WeaponIcons::kWidth); ++i) on[j * WeaponIcons::kWidth + i] = 1;
    }
  }
  void Disc(int cx, int cy, int r) {
    for (int j = cy - r; j <= cy + r; ++j) {
      for (int i = cx - r; i <= cx + r; ++i) {
        if ((i - cx) * (i - cx) + (j - cy) * (j - cy) <= r * r) Rect(i, j, 1, 1);
      }
    }
  }
  // A slanted grip from (x, y) going down and back.
  void Grip(int x, int y, int w, int h) {
    for (int k = 0; k < h; ++k) Rect(x - k / 3, y + k, w, 1);
  }
  bool At(int i, int j) const {
    return i >= 0 && j >= 0 && i < WeaponIcons::kWidth && j < WeaponIcons::kHeight &&
           on[j * WeaponIcons::kWidth + i] != 0;
  }
};

bool Ends(const std::string& s, const char* tail) {
  const std::string t(tail);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

void Shape(Mask& m, const std::string& name) {
  // Rows run from the top; muzzles point right.
  if (Ends(name, "Rifle")) {
    m.Rect(10, 18, 24, 10);  // stock
    m.Rect(30, 16, 34, 9);   // body
    m.Rect(62, 18, 28, 4);   // barrel
    m.Grip(44, 25, 7, 14);
    m.Rect(54, 25, 6, 10);  // magazine
  } else if (Ends(name, "Shotgun")) {
    m.Rect(8, 20, 22, 10);
    m.Rect(28, 18, 28, 8);
    m.Rect(54, 18, 36, 4);
    m.Rect(54, 23, 30, 4);  // pump
    m.Grip(36, 26, 7, 12);
  } else if (Ends(name, "GrenadeLauncher")) {
    m.Rect(14, 20, 18, 9);
    m.Rect(30, 13, 46, 16);  // tube
    m.Disc(78, 21, 8);
    m.Grip(42, 29, 8, 13);
  } else if (Ends(name, "CircleGun")) {
    m.Disc(44, 22, 13);  // drum
    m.Rect(20, 19, 16, 8);
    m.Rect(54, 19, 34, 6);
    m.Grip(30, 27, 7, 13);
  } else if (Ends(name, "LaserGun")) {
    m.Rect(16, 18, 50, 10);
    m.Rect(64, 20, 8, 6);
    m.Disc(76, 23, 5);  // emitter
    m.Rect(82, 22, 10, 2);
    m.Grip(34, 28, 8, 12);
  } else {  // the hand gun, and anything else
    m.Rect(26, 14, 44, 10);
    m.Rect(68, 16, 8, 5);
    m.Grip(34, 24, 10, 18);
  }
}

}  // namespace

Sprite WeaponIcons::Paint(const std::string& weapon_resource) {
  Mask m;
  Shape(m, weapon_resource);
  Sprite s;
  s.name = "Icons/" + weapon_resource;
  s.width = kWidth;
  s.height = kHeight;
  s.rgba.assign(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
  for (int j = 0; j < kHeight; ++j) {
    for (int i = 0; i < kWidth; ++i) {
      std::uint8_t* p = &s.rgba[(static_cast<std::size_t>(j) * kWidth + i) * 4];
      if (m.At(i, j)) {
        // Lighter towards the top, as if lit from above.
        const auto shade = static_cast<std::uint8_t>(235 - j);
        p[0] = shade;
        p[1] = shade;
        p[2] = static_cast<std::uint8_t>(std::min(255, shade + 10));
        p[3] = 255;
      } else if (m.At(i - 1, j) || m.At(i + 1, j) || m.At(i, j - 1) || m.At(i, j + 1)) {
        p[0] = p[1] = p[2] = 20;
        p[3] = 220;
      }
    }
  }
  return s;
}

void WeaponIcons::Register(SpriteLibrary& sprites, const std::vector<std::string>& weapon_resources) {
  for (const std::string& resource : weapon_resources) sprites.Register("Icons/" + resource, Paint(resource));
}

void WeaponIcons::RegisterGameWeapons(SpriteLibrary& sprites) {
  Register(sprites, {"Weapons/HandGun", "Weapons/Rifle", "Weapons/Shotgun", "Weapons/GrenadeLauncher",
                     "Weapons/CircleGun", "Weapons/LaserGun"});
}

}  // namespace gb
