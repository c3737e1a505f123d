#pragma once
// Palette: every colour the game gives a meaning to, in one place, so no two meanings
// share a colour. Two tables: Standard, and ColourBlind (for deuteranopes and
// protanopes), which changes the gas, the skins and the health colours; the accents and
// the local marker are the same in both.
//
//  - Skins: the six skins a character's creator draws (ids 1 to 6).
//  - Accents: twenty colours that are told apart at a glance, one for each player of a
//    match, in roster order (AccentSlot), drawn as a band on the character and as the
//    colour of its name tag. No accent is green: green is the gas's alone.
//  - Gas: the haze of rooms in danger; GasForecast the bright line of the ring, where the
//    gas comes next.
//  - Health: full, under 60 % (amber) and under 30 % (red).
//
// Which table a client shows lives in its PaletteChoice (a per-client service, set from
// the settings): `client.Get<PaletteChoice>().Current()`.
#include <array>
#include <vector>

#include "common/ConstData.h"
#include "common/MathTypes.h"

namespace gb {

enum class PaletteKind { Standard, ColourBlind };

class Palette {
 public:
  static constexpr int kAccentCount = 20;
  static constexpr float kAmberBelow = 0.6f;
  static constexpr float kRedBelow = 0.3f;

  static const Palette& Of(PaletteKind kind);

  PaletteKind Kind() const { return kind_; }
  // Skin ids outside 1..6 wrap onto them.
  Vec4 Skin(int skin_id) const;
  // The haze's colour; its alpha is the haze's opacity at its densest.
  Vec4 Gas() const { return gas_; }
  Vec4 GasForecast() const { return forecast_; }
  Vec4 HealthFull() const { return health_[0]; }
  Vec4 HealthAmber() const { return health_[1]; }
  Vec4 HealthRed() const { return health_[2]; }
  // The health colour for hp of max_hp (a max of 0 or less counts as empty).
  Vec4 Health(float hp, float max_hp) const;
  // The ring on the floor under the local character: bright, and outlined dark, so it
  // reads on every floor colour.
  static Vec4 LocalMarker() { return Vec4(1.0f, 1.0f, 1.0f, 1.0f); }
  static Vec4 LocalMarkerOutline() { return Vec4(0.02f, 0.02f, 0.03f, 1.0f); }

  // Slots wrap onto the twenty accents.
  static Vec4 Accent(int slot);
  // A player's accent slot: its place among the roster's player numbers in ascending
  // order (the order players joined the room), so every client that holds the same roster
  // gives the same slot whatever order its list is in. A number missing from the roster
  // (a player the snapshot does not know) takes the first slot no roster player holds,
  // counting from its own number.
  static int AccentSlot(const std::vector<int>& roster_numbers, int player_number);

  // The skins, health colours and gas of this table, for checks and for the settings'
  // preview.
  const std::array<Vec4, ConstData::SkinCount>& Skins() const { return skins_; }
  const std::array<Vec4, 3>& HealthColours() const { return health_; }

 private:
  Palette(PaletteKind kind, std::array<Vec4, ConstData::SkinCount> skins, Vec4 gas, Vec4 forecast,
          std::array<Vec4, 3> health);

  PaletteKind kind_;
  std::array<Vec4, ConstData::SkinCount> skins_;
  Vec4 gas_;
  Vec4 forecast_;
  std::array<Vec4, 3> health_;
};

// The table a client shows. `version` counts changes, so what caches a colour (a
// material, a tag) can tell when to take it again.
struct PaletteChoice {
  PaletteKind kind = PaletteKind::Standard;
  int version = 0;

  const Palette& Current() const { return Palette::Of(kind); }
  void Set(PaletteKind k) {
    if (k == kind) return;
    kind = k;
    ++version;
  }
};

}  // namespace gb
