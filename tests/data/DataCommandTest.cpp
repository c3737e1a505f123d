#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/commands/DataCommand.h"
#include "platform/engine/Resources.h"

namespace gb {
namespace {

namespace fs = std::filesystem;

class DataCommandTest : public ::testing::Test {
 protected:
  DataCommandTest() {
    dir = fs::temp_directory_path() / ("gb-data-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(fs::path(Resources::AssetRoot()) / "Data")) {
      fs::copy_file(entry.path(), dir / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
  }
  ~DataCommandTest() override { fs::remove_all(dir); }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
  int Check() { return app::RunDataCheck(dir.string(), out, err); }
  int Dump(const std::string& file, bool raw) { return app::RunDataDump(file, raw, "UTF-8", out, err); }

  fs::path dir;
  std::ostringstream out, err;
};

TEST_F(DataCommandTest, ShippedTablesPass) {
  EXPECT_EQ(app::RunDataCheck("", out, err), 0) << out.str();
  EXPECT_EQ(out.str().find("warning"), std::string::npos) << out.str();
  EXPECT_EQ(Check(), 0);
}

TEST_F(DataCommandTest, CheckListsEveryBadRecordWithFileAndRecord) {
  Write("WeaponData.csv", "# weapon,item\n1,1\n1,2\nx,3\n2,2\n");
  Write("ItemPrefab.csv", "1,Items/A\n2,Items/B\n1101,Items/Kit\n1201,Items/Box\n5\n");
  fs::remove(dir / "ResourceData.csv");
  EXPECT_EQ(Check(), 1);
  const std::string report = out.str();
  const std::string weapon_data = (dir / "WeaponData.csv").string();
  for (const std::string& line :
       {weapon_data + ": record 3: duplicate key 1", weapon_data + ": record 4: cell 0 \"x\" is not a whole number",
        (dir / "ItemPrefab.csv").string() + ": record 5: a record needs an id and a value",
        (dir / "ResourceData.csv").string() + ": cannot read the table"}) {
    EXPECT_NE(report.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << report;
  }
  EXPECT_NE(report.find("4 failures"), std::string::npos) << report;
}

TEST_F(DataCommandTest, CheckWarnsOfBrokenReferencesButPasses) {
  Write("WeaponData.csv", "1,99\n");
  EXPECT_EQ(Check(), 0);
  EXPECT_NE(out.str().find("warning: WeaponData: weapon 1 drops item 99, which is not in ItemPrefab"),
            std::string::npos)
      << out.str();
}

TEST_F(DataCommandTest, CheckOfAFolderThatIsNoneFails) {
  EXPECT_EQ(app::RunDataCheck((dir / "nothing").string(), out, err), 2);
  EXPECT_NE(err.str().find("is not a folder"), std::string::npos);
}

TEST_F(DataCommandTest, DumpShowsFilteredOrRawRecords) {
  Write("t.csv", "# head,er\n\n1,\"a,b\"\n,skipped\n\"q\"\"\",\"x\ny\"\n");
  EXPECT_EQ(Dump((dir / "t.csv").string(), false), 0);
  EXPECT_EQ(out.str(), "[\"1\",\"a,b\"]\n[\"q\\\"\",\"x\\ny\"]\n");
  out.str("");
  EXPECT_EQ(Dump((dir / "t.csv").string(), true), 0);
  EXPECT_EQ(out.str(), "[\"# head\",\"er\"]\n[\"\"]\n[\"1\",\"a,b\"]\n[\"\",\"skipped\"]\n[\"q\\\"\",\"x\\ny\"]\n");
}

TEST_F(DataCommandTest, DumpReportsBadAndUnreadableInput) {
  Write("bad.csv", "ok\n\"");
  EXPECT_EQ(Dump((dir / "bad.csv").string(), true), 1);
  EXPECT_EQ(out.str(), "[\"ok\"]\n");
  EXPECT_EQ(err.str(), (dir / "bad.csv").string() + ": record 2: malformed cell: a lone double quote\n");
  err.str("");
  EXPECT_EQ(Dump((dir / "none.csv").string(), false), 2);
  EXPECT_NE(err.str().find("cannot read"), std::string::npos);
  EXPECT_EQ(Dump(dir.string(), false), 2);
  EXPECT_EQ(app::RunDataDump((dir / "bad.csv").string(), false, "EBCDIC-7", out, err), 2);
}

}  // namespace
}  // namespace gb
