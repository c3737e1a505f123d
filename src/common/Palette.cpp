#include "common/Palette.h"

#include <algorithm>

namespace gb {
namespace {

constexpr Vec4 Rgb(float r, float g, float b, float a = 1.0f) { return Vec4(r, g, b, a); }

// Picked greedily for the largest smallest difference (CIELAB) between any two, with
// lightness high enough to read as text on a dark backdrop, and no green.
constexpr std::array<Vec4, Palette::kAccentCount> kAccents{
    Rgb(0.90f, 0.10f, 0.29f), Rgb(0.00f, 1.00f, 0.80f), Rgb(0.00f, 0.50f, 1.00f), Rgb(1.00f, 0.80f, 0.00f),
    Rgb(1.00f, 0.00f, 1.00f), Rgb(0.70f, 0.58f, 0.45f), Rgb(0.00f, 0.80f, 1.00f), Rgb(1.00f, 0.65f, 0.93f),
    Rgb(1.00f, 0.40f, 0.00f), Rgb(1.00f, 1.00f, 0.65f), Rgb(1.00f, 0.20f, 0.68f), Rgb(1.00f, 1.00f, 1.00f),
    Rgb(0.45f, 0.48f, 0.70f), Rgb(0.78f, 0.45f, 1.00f), Rgb(0.31f, 0.70f, 0.62f), Rgb(0.70f, 0.49f, 0.00f),
    Rgb(1.00f, 0.56f, 0.45f), Rgb(0.85f, 0.38f, 0.52f), Rgb(1.00f, 1.00f, 0.00f), Rgb(0.45f, 1.00f, 1.00f),
};

}  // namespace

Palette::Palette(PaletteKind kind, std::array<Vec4, ConstData::SkinCount> skins, Vec4 gas, Vec4 forecast,
                 std::array<Vec4, 3> health)
    : kind_(kind), skins_(skins), gas_(gas), forecast_(forecast), health_(health) {}

const Palette& Palette::Of(PaletteKind kind) {
  // Red, blue, pink, yellow, purple, orange; the gas is the only green, and no skin is
  // white, the colour of the hit marker and the damage numbers.
  static const Palette kStandard(PaletteKind::Standard,
                                 {Rgb(0.86f, 0.22f, 0.18f), Rgb(0.20f, 0.46f, 0.95f), Rgb(0.93f, 0.93f, 0.90f),
                                  Rgb(0.97f, 0.80f, 0.14f), Rgb(0.60f, 0.32f, 0.88f), Rgb(0.97f, 0.52f, 0.12f)},
                                 Rgb(0.42f, 0.90f, 0.22f, 0.42f), Rgb(0.70f, 1.00f, 0.35f),
                                 {Rgb(0.93f, 0.93f, 0.93f), Rgb(1.00f, 0.70f, 0.10f), Rgb(0.92f, 0.16f, 0.14f)});
  // Along the blue-yellow axis and lightness, which deuteranopes and protanopes keep: an
  // azure gas; white, yellow, deep blue, vermilion, reddish purple and charcoal skins.
  static const Palette kColourBlind(PaletteKind::ColourBlind,
                                    {Rgb(0.93f, 0.93f, 0.93f), Rgb(1.00f, 0.90f, 0.10f), Rgb(0.10f, 0.15f, 0.70f),
                                     Rgb(0.85f, 0.37f, 0.00f), Rgb(0.80f, 0.47f, 0.65f), Rgb(0.22f, 0.22f, 0.24f)},
                                    Rgb(0.25f, 0.55f, 1.00f, 0.42f), Rgb(0.55f, 0.80f, 1.00f),
                                    {Rgb(0.93f, 0.93f, 0.93f), Rgb(1.00f, 0.70f, 0.00f), Rgb(0.90f, 0.20f, 0.35f)});
  return kind == PaletteKind::ColourBlind ? kColourBlind : kStandard;
}

Vec4 Palette::Skin(int skin_id) const {
  const int i = ((skin_id - 1) % ConstData::SkinCount + ConstData::SkinCount) % ConstData::SkinCount;
  return skins_[static_cast<std::size_t>(i)];
}

Vec4 Palette::Health(float hp, float max_hp) const {
  const float share = max_hp > 0.0f ? hp / max_hp : 0.0f;
  if (share < kRedBelow) return health_[2];
  if (share < kAmberBelow) return health_[1];
  return health_[0];
}

Vec4 Palette::Accent(int slot) {
  const int i = (slot % kAccentCount + kAccentCount) % kAccentCount;
  return kAccents[static_cast<std::size_t>(i)];
}

int Palette::AccentSlot(const std::vector<int>& roster_numbers, int player_number) {
  std::vector<int> sorted = roster_numbers;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  const auto it = std::lower_bound(sorted.begin(), sorted.end(), player_number);
  if (it != sorted.end() && *it == player_number) return static_cast<int>(it - sorted.begin()) % kAccentCount;
  // Slots the roster holds are taken; a full roster leaves none, and the slot wraps.
  const int held = static_cast<int>(sorted.size());
  if (held >= kAccentCount) return ((player_number % kAccentCount) + kAccentCount) % kAccentCount;
  return held + ((player_number % (kAccentCount - held)) + (kAccentCount - held)) % (kAccentCount - held);
}

}  // namespace gb
