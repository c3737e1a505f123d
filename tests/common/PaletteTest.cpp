// The colour tables: the colours that mean different things must look different, to
// normal vision in the standard table and, in the colour-blind table, also to
// deuteranopes and protanopes (simulated with the Machado, Oliveira and Fernandes 2009
// matrices at full severity, compared in CIELAB); accents follow roster order on every
// client.
#include "common/ConstData.h"
#include "common/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "match/RosterAccent.h"
#include "support/MatchRoom.h"

namespace gb {
namespace {

enum class Vision { Normal, Deuteranopia, Protanopia };

float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

// Returns linear RGB, not sRGB, ready for Lab. Alpha is ignored.
Vec3 Simulate(const Vec4& srgb, Vision vision) {
  Vec3 lin(ToLinear(srgb.x), ToLinear(srgb.y), ToLinear(srgb.z));
  if (vision == Vision::Normal) return lin;
  // Rows of the matrices as published (they act on linear RGB).
  const float prot[3][3] = {
      {0.152286f, 1.052583f, -0.204868f}, {0.114503f, 0.786281f, 0.099216f}, {-0.003882f, -0.048116f, 1.051998f}};
  const float deut[3][3] = {
      {0.367322f, 0.860646f, -0.227968f}, {0.280085f, 0.672501f, 0.047413f}, {-0.011820f, 0.042940f, 0.968881f}};
  const auto& m = vision == Vision::Protanopia ? prot : deut;
  Vec3 out;
  // The matrices can leave the displayable range: for pure red the last protanopia row gives
  // -0.0039, which is clamped to 0.
  for (int i = 0; i < 3; ++i) out[i] = std::clamp(m[i][0] * lin.x + m[i][1] * lin.y + m[i][2] * lin.z, 0.0f, 1.0f);
  return out;
}

// The divisors for x and z scale by the D65 white point (its y is 1), so white comes out at
// lightness 100 with both colour axes near 0. The straight branch of f handles very dark values:
// f(0) is 16/116, which makes the lightness of black exactly 0.
Vec3 Lab(const Vec3& lin) {
  const float x = (0.4124f * lin.x + 0.3576f * lin.y + 0.1805f * lin.z) / 0.95047f;
  const float y = 0.2126f * lin.x + 0.7152f * lin.y + 0.0722f * lin.z;
  const float z = (0.0193f * lin.x + 0.1192f * lin.y + 0.9505f * lin.z) / 1.08883f;
  auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
  return Vec3(116.0f * f(y) - 16.0f, 500.0f * (f(x) - f(y)), 200.0f * (f(y) - f(z)));
}

// The straight-line distance in Lab, taken after the simulation, so two colours that a kind of
// vision merges come out close to 0.
float Difference(const Vec4& a, const Vec4& b, Vision vision) {
  return glm::length(Lab(Simulate(a, vision)) - Lab(Simulate(b, vision)));
}

struct Named {
  std::string name;
  Vec4 colour;
};

// Every pair of `colours` differs by at least `least` to `vision`.
void ExpectApart(const std::vector<Named>& colours, Vision vision, float least, const std::string& what) {
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // Starting after i visits each pair once and never compares a colour with itself, which would
    // give 0 and fail. Four colours make six pairs.
    for (std::size_t j = i + 1; j < colours.size(); ++j) {
      EXPECT_GE(Difference(colours[i].colour, colours[j].colour, vision), least)
          << what << ": " << colours[i].name << " and " << colours[j].name << " (vision " << static_cast<int>(vision)
          << ")";
    }
  }
}

// Skin ids start at 1, hence the inclusive upper bound.
std::vector<Named> SkinsAndGas(const Palette& p) {
  std::vector<Named> out{{"gas", p.Gas()}};
  for (int s = 1; s <= ConstData::SkinCount; ++s) out.push_back({"skin " + std::to_string(s), p.Skin(s)});
  return out;
}

std::vector<Named> HealthAndGas(const Palette& p) {
  return {{"gas", p.Gas()}, {"full", p.HealthFull()}, {"amber", p.HealthAmber()}, {"red", p.HealthRed()}};
}

struct VisionCase {
  PaletteKind kind;
  Vision vision;
};

// The standard table is held to normal vision only, while the colour-blind one must also work for
// normal vision, since anyone may pick it.
TEST(PaletteTest, SkinsHealthAndGasAreToldApartByTheVisionEachTableIsFor) {
  const VisionCase cases[] = {
      {PaletteKind::Standard, Vision::Normal},
      {PaletteKind::ColourBlind, Vision::Normal},
      {PaletteKind::ColourBlind, Vision::Deuteranopia},
      {PaletteKind::ColourBlind, Vision::Protanopia},
  };
  for (const VisionCase& c : cases) {
    const Palette& p = Palette::Of(c.kind);
    ExpectApart(SkinsAndGas(p), c.vision, 30.0f, "skins and gas");
    ExpectApart(HealthAndGas(p), c.vision, 30.0f, "health and gas");
  }
}

TEST(PaletteTest, TheStandardTableFailsDichromatsWhereTheColourBlindOneHolds) {
  // The reason the second table exists: to a deuteranope the standard gas and its red
  // and amber come close to a skin or each other.
  const Palette& standard = Palette::Of(PaletteKind::Standard);
  // Starts above any possible distance so that the first pair replaces it. The minimum runs over
  // pairs within a group, never across the two, and one pair below the bound of 30 used in the
  // test above is enough to pass.
  float closest = 1e9f;
  for (const auto& group : {SkinsAndGas(standard), HealthAndGas(standard)}) {
    for (std::size_t i = 0; i < group.size(); ++i) {
      for (std::size_t j = i + 1; j < group.size(); ++j) {
        closest = std::min(closest, Difference(group[i].colour, group[j].colour, Vision::Deuteranopia));
      }
    }
  }
  EXPECT_LT(closest, 30.0f);
}

TEST(PaletteTest, AccentsAreApartFromEachOtherAndFromBothGases) {
  std::vector<Named> accents;
  for (int i = 0; i < Palette::kAccentCount; ++i)
    accents.push_back({"accent " + std::to_string(i), Palette::Accent(i)});
  ExpectApart(accents, Vision::Normal, 25.0f, "accents");
  for (const Named& a : accents) {
    EXPECT_GE(Difference(a.colour, Palette::Of(PaletteKind::Standard).Gas(), Vision::Normal), 45.0f) << a.name;
    // Name tags are text on a dark backdrop: no accent is too dark to read.
    EXPECT_GE(Lab(Simulate(a.colour, Vision::Normal)).x, 48.0f) << a.name;
  }
  // Indices wrap in both directions. The negative case needs care, because in C++ -1 % n is -1 and
  // not n - 1.
  EXPECT_EQ(Palette::Accent(Palette::kAccentCount + 3), Palette::Accent(3));
  EXPECT_EQ(Palette::Accent(-1), Palette::Accent(Palette::kAccentCount - 1));
}

// Both limits belong to the better band: exactly 60 % is still full and exactly 30 % still amber.
// The share counts, not the points: 90 of 150 is 60 % and full, 89 of 150 is about 59.3 % and
// amber. Health below zero is red, health above the maximum is full, and a maximum of zero gives
// red.
TEST(PaletteTest, HealthColourChangesBelowSixtyAndThirtyPercent) {
  struct Case {
    float hp, max;
    int band;  // 0 full, 1 amber, 2 red
  };
  const Case cases[] = {{100, 100, 0}, {60, 100, 0},  {59.9f, 100, 1}, {30, 100, 1}, {29.9f, 100, 2}, {0, 100, 2},
                        {-5, 100, 2},  {150, 100, 0}, {90, 150, 0},    {89, 150, 1}, {10, 0, 2}};
  for (const PaletteKind kind : {PaletteKind::Standard, PaletteKind::ColourBlind}) {
    const Palette& p = Palette::Of(kind);
    for (const Case& c : cases) {
      // The band is used as an index, so HealthColours must keep the order full, amber, red.
      EXPECT_EQ(p.Health(c.hp, c.max), p.HealthColours()[static_cast<std::size_t>(c.band)]) << c.hp << " of " << c.max;
    }
  }
}

// Ids are 1-based and the array 0-based, so skin 1 is entry 0. Ids outside the range wrap: 7 is
// skin 1 again and 0 is skin 6.
TEST(PaletteTest, SkinIdsOneToSixAreTheSixSkinsAndOthersWrap) {
  const Palette& p = Palette::Of(PaletteKind::Standard);
  for (int s = 1; s <= ConstData::SkinCount; ++s) EXPECT_EQ(p.Skin(s), p.Skins()[static_cast<std::size_t>(s - 1)]);
  EXPECT_EQ(p.Skin(7), p.Skin(1));
  EXPECT_EQ(p.Skin(0), p.Skin(6));
  EXPECT_NE(Palette::Of(PaletteKind::ColourBlind).Gas(), p.Gas());
}

// A player's slot is the rank of their number among the distinct numbers of the roster. In the
// last order 12 appears twice but counts once, so 20 still gets slot 3 and not 4.
TEST(PaletteTest, AccentSlotFollowsTheRosterWhateverOrderAClientListsItIn) {
  const std::vector<int> orders[] = {{3, 7, 12, 20}, {20, 12, 7, 3}, {7, 3, 20, 12}, {12, 12, 3, 7, 20}};
  const std::pair<int, int> expected[] = {{3, 0}, {7, 1}, {12, 2}, {20, 3}};
  for (const auto& roster : orders) {
    for (const auto& [number, slot] : expected) EXPECT_EQ(Palette::AccentSlot(roster, number), slot) << number;
  }
}

TEST(PaletteTest, AFullRosterGetsTwentyDifferentAccentsAndAStrangerAnUnheldOne) {
  std::vector<int> roster;
  // The numbers run 3, 6, up to 60, with gaps, so the slots have to come from the place in the
  // roster and not from consecutive player numbers.
  for (int n = 1; n <= 20; ++n) roster.push_back(n * 3);
  std::vector<int> slots;
  for (int n : roster) slots.push_back(Palette::AccentSlot(roster, n));
  // std::unique drops only neighbouring equals, so the slots are sorted first; it returns the end
  // exactly when there was no duplicate.
  std::sort(slots.begin(), slots.end());
  EXPECT_EQ(std::unique(slots.begin(), slots.end()), slots.end());

  // The two members hold slots 0 and 1, so a number outside the roster must get at least 2, yet
  // stay within the accents. The strangers lie below, between and above the members, and one is
  // negative.
  const std::vector<int> small{4, 9};
  for (int stranger : {1, 5, 10, 99, -3}) {
    const int slot = Palette::AccentSlot(small, stranger);
    EXPECT_GE(slot, 2) << stranger;
    EXPECT_LT(slot, Palette::kAccentCount) << stranger;
  }
}

// A new choice already stands at the standard table, so setting that again leaves the version at
// 0; only a switch to another table raises it.
TEST(PaletteTest, PaletteChoiceCountsOnlyRealChanges) {
  PaletteChoice choice;
  choice.Set(PaletteKind::Standard);
  EXPECT_EQ(choice.version, 0);
  choice.Set(PaletteKind::ColourBlind);
  EXPECT_EQ(choice.version, 1);
  // Compares addresses: Of must hand out the same table object each time, not an equal copy.
  EXPECT_EQ(&choice.Current(), &Palette::Of(PaletteKind::ColourBlind));
}

}  // namespace
}  // namespace gb

namespace gb::test {
namespace {

// The first client's answer is the reference that the other clients are checked against for every
// player, so the viewers start at 1.
TEST(RosterAccentTest, EveryClientOfAMatchGivesEachPlayerTheSameAccent) {
  MatchRoom m({"Ann", "Ben", "Cid", "Dot"});
  m.Start();
  std::vector<int> numbers;
  for (int i = 0; i < m.Count(); ++i) numbers.push_back(m.Number(m.C(i)));
  for (int owner : numbers) {
    const int slot = RosterAccent::SlotOf(m.C(0), owner);
    for (int viewer = 1; viewer < m.Count(); ++viewer) {
      EXPECT_EQ(RosterAccent::SlotOf(m.C(viewer), owner), slot) << "player " << owner << " on client " << viewer;
    }
  }
  // Agreement alone would also hold if everyone had the same slot, so the four slots must differ
  // too.
  std::vector<int> slots;
  for (int owner : numbers) slots.push_back(RosterAccent::SlotOf(m.C(0), owner));
  std::sort(slots.begin(), slots.end());
  EXPECT_EQ(std::unique(slots.begin(), slots.end()), slots.end());
}

}  // namespace
}  // namespace gb::test
