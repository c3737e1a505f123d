/*
 * Checks that BuildableNames::Find reports table entries that a given predicate cannot build, in
 * table order, and finds nothing when everything fits. The tables are pairs of name and CSV text
 * held in memory, so no file is read.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/BuildableNames.h"

namespace gb {
namespace {

// Keeps the order of the errors, so a single comparison covers wording, order and number.
std::vector<std::string> Messages(const std::vector<DataError>& found) {
  std::vector<std::string> out;
  for (const DataError& e : found) out.emplace_back(e.what());
  return out;
}

// Record numbers count every line of the file, comments and blanks included, as the
// other table errors do.
TEST(BuildableNamesTest, NamesTheFileTheRecordAndTheName) {
  const std::set<std::string, std::less<>> built{"Weapons/A", "Items/A", "Items/Kit", "Fx/Ok"};
  BuildableNames::Tables tables{
      {"W.csv", "# weapons\n1,Weapons/A\n\n2,Weapons/Gone\n"},
      {"I.csv", "1,Items/A\n1101,Items/Kit\n// none for weapon 2\n"},
      {"R.csv", "2000,Fx/Ok\n2001,\"Fx/Missing, with comma\"\n"},
      {"D.csv", "1,1\n2,7\n3,0\n"},
  };
  const auto found = Messages(BuildableNames::Find(tables, [&](std::string_view n) { return built.contains(n); }));
  // Weapons/Gone is record 4 because a comment, weapon 1 and a blank line come before it. Weapon 2
  // is listed, though unbuildable, so its drop row is reported for item 7 alone.
  const std::vector<std::string> expected{
      "W.csv: record 4: weapon 2 names \"Weapons/Gone\", which the game cannot build",
      "R.csv: record 2: resource 2001 names \"Fx/Missing, with comma\", which the game cannot build",
      "D.csv: record 2: weapon 2 drops item 7, which is not in ItemPrefab, so the game cannot build it",
      "D.csv: record 3: weapon 3 is not in WeaponPrefab, so the game cannot build it",
  };
  EXPECT_EQ(found, expected);
}

TEST(BuildableNamesTest, TablesThatNameOnlyBuildableThingsAreClean) {
  // The predicate agrees to everything, so only the links could fail here, and the drop row 1,1
  // finds both its weapon and its item.
  BuildableNames::Tables tables{{"W", "1,W\n"}, {"I", "1,I\n"}, {"R", "9,R\n"}, {"D", "1,1\n"}};
  EXPECT_TRUE(BuildableNames::Find(tables, [](std::string_view) { return true; }).empty());
}

}  // namespace
}  // namespace gb
