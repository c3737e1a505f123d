/*
 * Checks the lookup of layers by name and the matrix that decides which layers collide. LoadToml
 * narrows the matrix from text and returns nullopt on success or a message on failure. Pairs that
 * no list restricts go on colliding.
 */
#include <gtest/gtest.h>

#include "platform/physics/CollisionMatrix.h"
#include "platform/physics/Layers.h"

namespace gb {
namespace {

TEST(LayersTest, NamesAndMasks) {
  EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
  const char* names[] = {"Default", "Player", "PlayerRolling", "Monster", "Wall", "Prop", "Item", "RoomTile"};
  for (const char* n : names) EXPECT_EQ(LayerMask::LayerToName(LayerMask::NameToLayer(n)), n);
  EXPECT_EQ(LayerMask::NameToLayer("player"), -1) << "names are exact";
  // An unknown name adds no bit and does not spoil the rest of the mask.
  EXPECT_EQ(LayerMask::GetMask({"Player", "Monster", "Nope"}),
            LayerMask::Bit(layers::kPlayer) | LayerMask::Bit(layers::kMonster));
  EXPECT_EQ(LayerMask::Bit(32), 0u);
  EXPECT_EQ(LayerMask::Bit(-1), 0u);
}

TEST(CollisionMatrixTest, ListsRestrictBothWays) {
  CollisionMatrix m;
  ASSERT_EQ(m.LoadToml("[collides]\nRoomTile = [\"Player\", \"Monster\"]\nItem = [\"Player\"]\n", "t.toml"),
            std::nullopt);
  EXPECT_TRUE(m.Collides(layers::kRoomTile, layers::kPlayer));
  EXPECT_TRUE(m.Collides(layers::kMonster, layers::kRoomTile));
  EXPECT_FALSE(m.Collides(layers::kRoomTile, layers::kWall));
  EXPECT_FALSE(m.Collides(layers::kWall, layers::kRoomTile)) << "symmetric";
  EXPECT_FALSE(m.Collides(layers::kRoomTile, layers::kItem)) << "both lists leave the other out";
  EXPECT_TRUE(m.Collides(layers::kWall, layers::kProp)) << "unlisted layers meet all";
  // The list of Item does not name Item itself, so items do not meet each other either.
  EXPECT_EQ(m.MaskOf(layers::kItem), LayerMask::Bit(layers::kPlayer));
}

TEST(CollisionMatrixTest, BadConfigurationNamesFileAndEntryAndChangesNothing) {
  struct Case {
    const char* text;
    const char* mentions;
  };
  const Case cases[] = {
      {"[collides]\nGhost = [\"Player\"]\n", "Ghost"},
      {"[collides]\nItem = [\"Player\", \"Nope\"]\n", "Nope"},
      {"[collides]\nItem = \"Player\"\n", "collides.Item"},
      {"[collides\n", "line 1"},
      {"collides = 3\n", "[collides]"},
  };
  for (const Case& c : cases) {
    CollisionMatrix m;
    // Pairs collide by default, so one is switched off first to show that a failed load does not
    // reset the matrix. The Item and Wall check covers the other half: a load that applied
    // "Player" before it met "Nope" would have cut Item off from Wall.
    m.Set(layers::kWall, layers::kProp, false);
    const auto error = m.LoadToml(c.text, "Physics/Layers");
    ASSERT_TRUE(error.has_value()) << c.text;
    EXPECT_NE(error->find("Physics/Layers"), std::string::npos) << *error;
    EXPECT_NE(error->find(c.mentions), std::string::npos) << *error;
    EXPECT_FALSE(m.Collides(layers::kWall, layers::kProp)) << "unchanged";
    EXPECT_TRUE(m.Collides(layers::kItem, layers::kWall));
  }
}

}  // namespace
}  // namespace gb
