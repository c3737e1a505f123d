/*
 * Checks how layer names and collision rules are read: LayerNames maps numbers to names and back,
 * and CollisionMatrix loads lists of those names from TOML text and answers whether two layers
 * meet. The matrix resolves names through the table handed to LoadToml, so a name absent from that
 * table fails the load. Refused input must leave either object as it was.
 */
#include <gtest/gtest.h>

#include "platform/physics/CollisionMatrix.h"
#include "platform/physics/LayerNames.h"
#include "platform/physics/Layers.h"

namespace gb {
namespace {

// A table of this test's own: the platform reads whatever names a game gives it.
constexpr int kWalker = 3;
// Layers 5 and 7 stay unnamed on purpose; cases below use them as layers without a name.
constexpr int kSolid = 4;
constexpr int kPickup = 6;
constexpr int kVolume = 9;
// Built once and shared as const; a case that renames layers works on a copy.
const LayerNames& Names() {
  static const LayerNames names{{kWalker, "Walker"}, {kSolid, "Solid"}, {kPickup, "Pickup"}, {kVolume, "Volume"}};
  return names;
}

TEST(LayerNamesTest, LooksUpExactNamesBothWays) {
  const LayerNames& n = Names();
  EXPECT_EQ(n.Layer("Default"), LayerMask::kDefault) << "the platform's own name";
  for (const auto& [layer, name] : {std::pair{kWalker, "Walker"}, {kSolid, "Solid"}, {kVolume, "Volume"}}) {
    EXPECT_EQ(n.Layer(name), layer);
    EXPECT_EQ(n.Name(layer), name);
  }
  EXPECT_EQ(n.Layer("walker"), -1) << "names are exact";
  EXPECT_EQ(n.Layer(""), -1) << "an unnamed layer is not found by the empty name";
  // An unnamed layer and a number out of range both give an empty name, not an error.
  EXPECT_EQ(n.Name(5), "");
  EXPECT_EQ(n.Name(32), "");
  EXPECT_EQ(LayerNames().Layer("Walker"), -1) << "a table knows only what it was given";
}

TEST(LayerNamesTest, RefusesANameThatWouldMeanTwoLayers) {
  struct Case {
    int layer;
    const char* name;
    const char* why;
  };
  const Case refused[] = {
      {32, "High", "past the last layer"}, {-1, "Low", "below layer 0"},    {7, "", "empty"},
      {7, "Walker", "another layer's"},    {7, "Default", "layer 0's own"},
  };
  for (const Case& c : refused) {
    LayerNames n = Names();
    EXPECT_FALSE(n.Set(c.layer, c.name)) << c.why;
    // Three of the refused calls aim at layer 7, so a name left there would betray a partial
    // change.
    EXPECT_EQ(n.Name(7), "") << c.why;
    EXPECT_EQ(n.Layer("Walker"), kWalker) << c.why;
  }
  LayerNames n = Names();
  EXPECT_TRUE(n.Set(kWalker, "Walker")) << "naming a layer again with its own name";
  EXPECT_TRUE(n.Set(kWalker, "Runner")) << "renaming";
  // Renaming also frees the old name, or both would lead to layer 3.
  EXPECT_EQ(n.Layer("Walker"), -1);
  EXPECT_EQ(n.Layer("Runner"), kWalker);
}

TEST(CollisionMatrixTest, ListsRestrictBothWays) {
  CollisionMatrix m;
  // Walker and Solid have no list of their own; an empty result means the load succeeded.
  ASSERT_EQ(m.LoadToml("[collides]\nVolume = [\"Walker\", \"Default\"]\nPickup = [\"Walker\"]\n", "t.toml", Names()),
            std::nullopt);
  EXPECT_TRUE(m.Collides(kVolume, kWalker));
  EXPECT_TRUE(m.Collides(LayerMask::kDefault, kVolume));
  EXPECT_FALSE(m.Collides(kVolume, kSolid));
  EXPECT_FALSE(m.Collides(kSolid, kVolume)) << "symmetric";
  EXPECT_FALSE(m.Collides(kVolume, kPickup)) << "both lists leave the other out";
  EXPECT_TRUE(m.Collides(kSolid, kWalker)) << "unlisted layers meet all";
  // Walker's bit alone: Pickup does not even meet itself, as its list leaves it out.
  EXPECT_EQ(m.MaskOf(kPickup), LayerMask::Bit(kWalker));
}

TEST(CollisionMatrixTest, BadConfigurationNamesFileAndEntryAndChangesNothing) {
  struct Case {
    const char* text;
    const char* mentions;
  };
  // Each fragment points at the culprit: the unknown name, the key of a wrong type, or the line of
  // a syntax error.
  const Case cases[] = {
      {"[collides]\nGhost = [\"Walker\"]\n", "Ghost"},
      {"[collides]\nPickup = [\"Walker\", \"Nope\"]\n", "Nope"},
      // A name of another table (the game's) is unknown to this one.
      {"[collides]\nPickup = [\"Player\"]\n", "Player"},
      {"[collides]\nPickup = \"Walker\"\n", "collides.Pickup"},
      {"[collides]\nPickup = [3]\n", "not a string"},
      {"[collides\n", "line 1"},
      {"collides = 3\n", "[collides]"},
  };
  for (const Case& c : cases) {
    CollisionMatrix m;
    // Set away from the default, so that a failed load which resets the matrix is noticed too.
    m.Set(kSolid, kWalker, false);
    const auto error = m.LoadToml(c.text, "Physics/Layers", Names());
    ASSERT_TRUE(error.has_value()) << c.text;
    EXPECT_NE(error->find("Physics/Layers"), std::string::npos) << *error;
    EXPECT_NE(error->find(c.mentions), std::string::npos) << *error;
    EXPECT_FALSE(m.Collides(kSolid, kWalker)) << "unchanged";
    // Applying the valid "Walker" before failing on "Nope" would have cut Pickup off from Solid.
    EXPECT_TRUE(m.Collides(kPickup, kSolid));
  }
}

}  // namespace
}  // namespace gb
