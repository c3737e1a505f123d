/*
 * Checks how table texts held by a client become the game's loaded tables, and how the generic
 * readers fill lists and maps of a test's own type. Tests put texts in place with SetText and then
 * load them through CoreDataManager, either by Init or by a first query. Loaded tables belong to
 * the client and stay as they are until Reload or Uninit, so a changed text has no effect before
 * that. Failures are expected to carry the table's path and the record number. The last test uses
 * a plain client and so reads the shipped content.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/CoreDataManager.h"
#include "data/DataError.h"
#include "data/DataReader.h"
#include "data/DictionaryExt.h"
#include "data/ListExt.h"
#include "data/SortedListExt.h"
#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "support/LogCapture.h"

namespace gb {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// A client whose four game tables are small in-memory texts, so no test depends on the
// shipped content unless it says so.
class TablesTest : public ::testing::Test {
 protected:
  // Only puts the texts in place and loads nothing, so a test can still replace them before its
  // first Init or query.
  TablesTest() { SetTables("1,Weapons/A\n", "10,Items/A\n", "2000,Effects/A\n", "1,10\n"); }
  // All four parameters are strings, so arguments given in the wrong order still compile and end
  // up in the wrong tables.
  void SetTables(std::string weapons, std::string items, std::string resources, std::string weapon_data) {
    client.resources().SetText("Data/WeaponPrefab", std::move(weapons));
    client.resources().SetText("Data/ItemPrefab", std::move(items));
    client.resources().SetText("Data/ResourceData", std::move(resources));
    client.resources().SetText("Data/WeaponData", std::move(weapon_data));
  }
  CoreDataTables& tables() { return CoreDataManager::Tables(client); }

  Client client;
  test::LogCapture log;
};

// Runs one text through ReadTable and keeps what the processor was given. The text is replaced on
// each call, so a test can call this repeatedly; a DataError passes through to the caller and the
// rows gathered so far are lost.
Rows Delivered(Client& client, const std::string& text) {
  client.resources().SetText("T", text);
  Rows rows;
  DataReader::ReadTable(client, "T", [&](const std::vector<std::string>& cells) { rows.push_back(cells); });
  return rows;
}

TEST_F(TablesTest, ReaderSkipsBlankAndCommentRecords) {
  // The filter looks at the first cell after unquoting: the quoted #x and //q are dropped like
  // bare ones, and so is the record that starts with an empty cell. The mark must be the very
  // first character, so a# and the # behind two spaces are kept.
  const Rows rows =
      Delivered(client, "\n#weapon id,item id\n// note\n,5\n\"#x\",1\n\"a#\",1\n  #not,a comment\n\"//q\"\n");
  EXPECT_EQ(rows, (Rows{{"a#", "1"}, {"  #not", "a comment"}}));
  EXPECT_TRUE(Delivered(client, "").empty());
}

TEST_F(TablesTest, ProcessorFailureEndsTheReadAtItsRecord) {
  client.resources().SetText("T", "a\n#c\nb\nc\nd\n");
  Rows seen;
  try {
    DataReader::ReadTable(client, "T", [&](const std::vector<std::string>& cells) {
      // Thrown with a message alone; the reader adds the file and the record on the way out, which
      // makes it "T: record 4: bad c".
      if (cells[0] == "c") throw DataError("bad c");
      seen.push_back(cells);
    });
    FAIL() << "no failure";
  } catch (const DataError& e) {
    EXPECT_EQ(e.File(), "T");
    EXPECT_EQ(e.Record(), 4);  // RowIndex counts the comment record too
    EXPECT_STREQ(e.what(), "T: record 4: bad c");
  }
  // The record after the failing one is never delivered, and the two before it are not taken back.
  EXPECT_EQ(seen, (Rows{{"a"}, {"b"}}));
}

TEST_F(TablesTest, MissingResourceFailsBeforeAnyRecord) {
  int calls = 0;
  EXPECT_THROW(DataReader::ReadTable(client, "Data/Nothing", [&](const auto&) { ++calls; }), DataError);
  EXPECT_EQ(calls, 0);
}

TEST_F(TablesTest, SourceEncodingIsLookedUpAtEveryRead) {
  client.Get<DataReader::Settings>().sourceEncoding = "ISO-8859-1";
  EXPECT_EQ(Delivered(client, "caf\xE9"), (Rows{{"caf\xC3\xA9"}}));
  // Changed on the same client between two reads: an encoding remembered from the first read would
  // let the second succeed.
  client.Get<DataReader::Settings>().sourceEncoding = "no-such-encoding";
  EXPECT_THROW(Delivered(client, "x"), DataError);
}

TEST_F(TablesTest, InitLoadsOnceAndReloadShowsNewContents) {
  ASSERT_TRUE(CoreDataManager::Init(client));
  EXPECT_EQ(tables().weaponPrefab.GetValue(1), "Weapons/A");
  // The text changes between the calls so that the value tells which of them read it: still A
  // after the second Init, B only after Reload.
  client.resources().SetText("Data/WeaponPrefab", "1,Weapons/B\n");
  EXPECT_TRUE(CoreDataManager::Init(client));
  EXPECT_EQ(tables().weaponPrefab.GetValue(1), "Weapons/A") << "a second Init reads nothing";
  EXPECT_TRUE(CoreDataManager::Reload(client));
  EXPECT_EQ(tables().weaponPrefab.GetValue(1), "Weapons/B");
  CoreDataManager::Uninit(client);
  EXPECT_FALSE(tables().inited);
  EXPECT_TRUE(tables().weaponPrefab.data.empty());
  CoreDataManager::Uninit(client);  // when not loaded: nothing
  EXPECT_FALSE(tables().inited);
}

TEST_F(TablesTest, QueriesLoadTheTablesThemselves) {
  // Fetching the tables does not load them; the GetIDs call below does.
  ASSERT_FALSE(tables().inited);
  EXPECT_EQ(tables().itemPrefab.GetIDs(), std::vector<int>{10});
  EXPECT_TRUE(tables().inited);
}

TEST_F(TablesTest, AComponentLoadsTheTablesWhenCreated) {
  // Creating the component is enough. It loads the tables of the client that its scene belongs to,
  // and LoadSceneNow runs this function before it returns.
  client.scenes().Register("S", [](Scene& s) { s.CreateObject("data")->AddComponent<CoreDataManager>(); });
  client.scenes().LoadSceneNow("S");
  EXPECT_TRUE(tables().inited);
}

TEST_F(TablesTest, IdTableRecords) {
  // The ids stand in the order 5, 3, 9 but come back ascending, and GetIDs and GetValues share
  // that order, so equal positions belong together. Cells after the second are ignored. An empty
  // text is a valid table without records, not a failure.
  SetTables("5,Weapons/Five,anything else\n3,Weapons/Three\n9,Weapons/Nine\n", "10,Items/A\n", "2000,E\n", "");
  ASSERT_TRUE(CoreDataManager::Init(client));
  EXPECT_EQ(tables().weaponPrefab.GetValue(5), "Weapons/Five");
  EXPECT_EQ(tables().weaponPrefab.GetIDs(), (std::vector<int>{3, 5, 9}));
  EXPECT_EQ(tables().weaponPrefab.GetValues(),
            (std::vector<std::string>{"Weapons/Three", "Weapons/Five", "Weapons/Nine"}));
  EXPECT_TRUE(tables().weaponData.empty());
}

TEST_F(TablesTest, WeaponDataRecords) {
  // A record with only a key is accepted here, while the id tables refuse one. Numbers may have
  // spaces around them and a plus sign, although the reader itself trims nothing.
  SetTables("1,W\n", "1,I\n", "1,R\n", "7,1203\n8\n 9 , +12 ,ignored\n");
  ASSERT_TRUE(CoreDataManager::Init(client));
  ASSERT_EQ(tables().weaponData.size(), 3u);
  EXPECT_EQ(tables().weaponData.at(7).weaponID, 7);
  EXPECT_EQ(tables().weaponData.at(7).itemID, 1203);
  EXPECT_EQ(tables().weaponData.at(8).itemID, 0) << "a missing cell leaves the field as constructed";
  EXPECT_EQ(tables().weaponData.at(9).itemID, 12);
}

TEST_F(TablesTest, MissingIdLogsOncePerCall) {
  // This first query also loads the tables, and the warning then comes from the missing id. The
  // same id asked for again warns again, as misses are not remembered.
  EXPECT_EQ(tables().itemPrefab.GetValue(77), std::nullopt);
  EXPECT_EQ(tables().itemPrefab.GetValue(77), std::nullopt);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Data not found: id=77"), 2);
}

// One broken text and the exact message it must lead to. The message holds the table's path and a
// record number that counts comments and blank lines too.
struct LoadFailure {
  const char* name;
  const char* table;  // the table given `text`; the others stay valid
  const char* text;
  const char* message;
};

class TableLoadFailures : public TablesTest, public ::testing::WithParamInterface<LoadFailure> {};

TEST_P(TableLoadFailures, LeaveTheTablesNotLoadedAndNameFileAndRecord) {
  const LoadFailure& f = GetParam();
  const std::string valid = "1,X\n";
  const std::string path = std::string("Data/") + f.table;
  client.resources().SetText(path, f.text);
  EXPECT_FALSE(CoreDataManager::Init(client));
  EXPECT_FALSE(tables().inited);
  // Stops the test here on failure, because the next line dereferences the error.
  ASSERT_TRUE(tables().LastError());
  EXPECT_STREQ(tables().LastError()->what(), f.message);
  EXPECT_EQ(log.Count(LogLevel::Error, std::string("Data tables not loaded: ") + f.message), 1);
  // Queries answer as an empty table while the load fails, and warn of no missing id.
  EXPECT_EQ(tables().weaponPrefab.GetValue(1), std::nullopt);
  EXPECT_EQ(tables().itemPrefab.GetRandomValue(), std::nullopt);
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "Data not found"), 0);
  // Mended content loads on the next Init, from the first table again.
  if (std::string(f.table) == "WeaponData") {
    // The id tables take any text as their value, but the second cell of WeaponData must be a
    // whole number, so "1,X" would fail again.
    client.resources().SetText(path, "1,10\n");
  } else {
    client.resources().SetText(path, valid);
  }
  // In the ItemPrefab cases the mended table has only id 1 while weapon 1 still names item 10, and
  // Init succeeds all the same: it does not compare the tables with each other. The data check
  // command does.
  EXPECT_TRUE(CoreDataManager::Init(client));
  // A successful load also clears the error kept from the failed one.
  EXPECT_FALSE(tables().LastError());
}

// 2147483648 is one more than a 32-bit int can hold and is reported like text that is no number.
// In duplicate_id the blank line counts, so the second 1 is in record 3. Cells in messages count
// from 0, records from 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableLoadFailures,
    ::testing::Values(
        LoadFailure{"single_cell_id_record", "ItemPrefab", "# items\n5\n",
                    "Data/ItemPrefab: record 2: a record needs an id and a value"},
        LoadFailure{"id_not_a_number", "ResourceData", "2000,A\nx1,B\n",
                    "Data/ResourceData: record 2: the id \"x1\" is not a whole number"},
        LoadFailure{"id_out_of_range", "WeaponPrefab", "2147483648,A\n",
                    "Data/WeaponPrefab: record 1: the id \"2147483648\" is not a whole number"},
        LoadFailure{"duplicate_id", "WeaponPrefab", "1,A\n\n1,B\n", "Data/WeaponPrefab: record 3: duplicate id 1"},
        LoadFailure{"duplicate_weapon_key", "WeaponData", "7,1\n7,2\n", "Data/WeaponData: record 2: duplicate key 7"},
        LoadFailure{"weapon_item_not_a_number", "WeaponData", "7,1.5\n",
                    "Data/WeaponData: record 1: cell 1 \"1.5\" is not a whole number"},
        LoadFailure{"lone_quote", "ItemPrefab", "1,A\n\"",
                    "Data/ItemPrefab: record 2: malformed cell: a lone double quote"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TablesTest, MissingTableFailsTheLoad) {
  client.resources().RemoveText("Data/ResourceData");
  // Without the in-memory text the table would be looked for among the assets, where the shipped
  // one exists. A folder that does not exist makes it truly missing.
  setenv("GASBOUND_ASSETS", "/nonexistent-assets", 1);
  const bool loaded = CoreDataManager::Init(client);
  // Reset before the first expectation, so that later tests in this process find the shipped
  // assets again.
  unsetenv("GASBOUND_ASSETS");
  EXPECT_FALSE(loaded);
  EXPECT_STREQ(tables().LastError()->what(), "Data/ResourceData: table resource not found");
  // A failed load is not rolled back, so a filled table does not mean a loaded one; inited tells
  // that.
  EXPECT_EQ(tables().weaponPrefab.data.size(), 1u) << "what was read before the failure stays";
}

TEST_F(TablesTest, RandomPicksCoverTheTableAndNothingElse) {
  SetTables("1,W\n", "10,A\n20,B\n30,C\n", "1,R\n", "1,10\n");
  std::set<std::string> values;
  std::set<int> ids;
  // With even draws from three records, the chance that 200 of them miss one is about 3 *
  // (2/3)^200, far below anything a test run would meet.
  for (int i = 0; i < 200; ++i) {
    values.insert(*tables().itemPrefab.GetRandomValue());
    ids.insert(*tables().itemPrefab.GetRandomID());
  }
  EXPECT_EQ(values, (std::set<std::string>{"A", "B", "C"}));
  EXPECT_EQ(ids, (std::set<int>{10, 20, 30}));
}

struct Monster {
  int id = 0;
  float speed = 1.5f;
  std::string name = "unnamed";
  // The order of this tuple, not that of the members, decides which cell fills which field: cell 0
  // goes to id, cell 1 to speed, cell 2 to name. A field without a cell keeps its initial value.
  static constexpr auto Fields() { return std::tuple{&Monster::id, &Monster::speed, &Monster::name}; }
};

TEST_F(TablesTest, GenericReadersMapCellsToFieldsByPosition) {
  // The second record has spaces around its number and a cell too many, which is ignored. The
  // third has only an id, so speed and name stay at 1.5 and "unnamed".
  client.resources().SetText("M", "// id,speed,name\n3,2.5,\"Big, slow\"\n1, -0.25 ,Fast,extra\n2\n");
  std::vector<Monster> list;
  ListExt::ReadCsv(client, list, "M");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].id, 3);
  EXPECT_FLOAT_EQ(list[0].speed, 2.5f);
  EXPECT_EQ(list[0].name, "Big, slow");
  EXPECT_FLOAT_EQ(list[1].speed, -0.25f);
  EXPECT_EQ(list[1].name, "Fast");
  EXPECT_FLOAT_EQ(list[2].speed, 1.5f);
  EXPECT_EQ(list[2].name, "unnamed");

  std::unordered_map<int, Monster> dict;
  // The first field is the key, so the record that starts with 1 is found under 1.
  DictionaryExt::ReadCsv(client, dict, "M");
  EXPECT_EQ(dict.at(1).name, "Fast");
  std::map<int, Monster> sorted;
  SortedListExt::ReadCsv(client, sorted, "M");
  // The text starts with id 3, but the sorted map puts 1 first.
  EXPECT_EQ(sorted.begin()->first, 1);

  client.resources().SetText("M", "1,fast\n");
  std::vector<Monster> bad;
  try {
    ListExt::ReadCsv(client, bad, "M");
    FAIL() << "no failure";
  } catch (const DataError& e) {
    EXPECT_STREQ(e.what(), "M: record 1: cell 1 \"fast\" is not a number");
  }
  // Both records have the key 1, which a map cannot hold twice, so the read fails instead of
  // choosing one of them.
  client.resources().SetText("M", "1\n1\n");
  EXPECT_THROW(DictionaryExt::ReadCsv(client, dict, "M"), DataError);
}

TEST_F(TablesTest, RandomPicksOfListsAndSortedMaps) {
  Random random(7);
  // An empty list gives no value instead of failing, so callers must test the result before using
  // it; the draws below come from filled containers.
  EXPECT_EQ(ListExt::GetRandomValue(random, std::vector<int>{}), std::nullopt);
  std::set<int> from_list;
  std::set<std::string> from_map;
  const std::map<int, std::string> map{{1, "a"}, {2, "b"}};
  for (int i = 0; i < 100; ++i) {
    from_list.insert(*ListExt::GetRandomValue(random, std::vector<int>{4, 5}));
    from_map.insert(*SortedListExt::GetRandomValue(random, map));
  }
  EXPECT_EQ(from_list, (std::set<int>{4, 5}));
  EXPECT_EQ(from_map, (std::set<std::string>{"a", "b"}));
}

// The shipped content: every id the rest of the game asks for is there.
TEST(ShippedTables, LoadAndHoldTheIdsTheGameAsksFor) {
  Client client;
  // The message after << is evaluated only when the assertion fails, and that is when an error is
  // there to read.
  ASSERT_TRUE(CoreDataManager::Init(client)) << CoreDataManager::Tables(client).LastError()->what();
  CoreDataTables& t = CoreDataManager::Tables(client);
  for (int id : {1900, 2000, 2001, 2002, 2003, 2004}) EXPECT_TRUE(t.resourceData.GetValue(id)) << id;
  for (int id : {1101, 1201}) EXPECT_TRUE(t.itemPrefab.GetValue(id)) << id;
  // A fixed count: adding or removing a shipped weapon means changing it here.
  EXPECT_EQ(t.weaponPrefab.GetIDs().size(), 6u);
  for (int weapon_id : t.weaponPrefab.GetIDs()) {
    // Asserted first because at() in the next line throws on a missing key. Together the two lines
    // follow each weapon to its data record and on to an item that exists.
    ASSERT_TRUE(t.weaponData.contains(weapon_id)) << weapon_id;
    EXPECT_TRUE(t.itemPrefab.GetValue(t.weaponData.at(weapon_id).itemID)) << weapon_id;
  }
}

}  // namespace
}  // namespace gb
