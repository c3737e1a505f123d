/*
 * Runs the data check and data dump commands on a private copy of the shipped tables and compares
 * their return value and text. A test usually damages the copy first, then calls the command
 * through the fixture, which collects results in out and error messages in err. The commands
 * return 0 for good data, 1 for bad content or exhausted memory, and 2 when the folder, file or
 * encoding given cannot be used at all. Both streams keep their text between calls, so a test that
 * compares whole output twice clears them in between.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "app/commands/DataCommand.h"
#include "platform/engine/Resources.h"

namespace gb {
namespace {

namespace fs = std::filesystem;

class DataCommandTest : public ::testing::Test {
 protected:
  DataCommandTest() {
    // Process id and test name together keep tests apart that run at the same time. The test's
    // name is available here because the fixture is constructed while its test is the current one.
    dir = fs::temp_directory_path() / ("gb-data-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(fs::path(Resources::AssetRoot()) / "Data")) {
      // copy_file throws on a subfolder, so Data has to stay flat. Overwriting lets a folder left
      // behind by an earlier run be used again.
      fs::copy_file(entry.path(), dir / entry.path().filename(), fs::copy_options::overwrite_existing);
    }
  }
  // remove_all deletes a symbolic link itself and not its target, which matters for the test that
  // links to a device.
  ~DataCommandTest() override { fs::remove_all(dir); }
  // Replaces the whole file. The unnamed stream closes it before the function returns, so a
  // command run next sees the full text.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
  int Check() { return app::RunDataCheck(dir.string(), out, err); }
  int Dump(const std::string& file, bool raw) { return app::RunDataDump(file, raw, "UTF-8", out, err); }

  fs::path dir;
  std::ostringstream out, err;
};

TEST_F(DataCommandTest, ShippedTablesPass) {
  EXPECT_EQ(app::RunDataCheck("", out, err), 0) << out.str();
  // Stands before the second check, so it looks at the output for the shipped tables only.
  EXPECT_EQ(out.str().find("warning"), std::string::npos) << out.str();
  EXPECT_EQ(Check(), 0);
}

TEST_F(DataCommandTest, CheckListsEveryBadRecordWithFileAndRecord) {
  // The comment counts as record 1, so the second 1 is in record 3 and the x in record 4. Both are
  // reported: the check goes on after a bad record, where loading the tables in the game stops at
  // the first.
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

// A weapon that would drop an item the game cannot make is a failure, not a warning.
TEST_F(DataCommandTest, CheckFailsOnAWeaponThatDropsAMissingItem) {
  // Relies on the shipped ItemPrefab, which stays in place here, having no item 99.
  Write("WeaponData.csv", "1,99\n");
  EXPECT_EQ(Check(), 1);
  EXPECT_NE(out.str().find("record 1: weapon 1 drops item 99, which is not in ItemPrefab"), std::string::npos)
      << out.str();
}

// A name the game has no object for fails the check, named with its file and record.
TEST_F(DataCommandTest, CheckFailsOnATableNamingAMissingResource) {
  // Appending keeps the shipped records. The record numbers expected below, 19 and 10, therefore
  // follow from the 18 and 9 records already there, comments and blank lines included, and change
  // when a shipped table grows.
  std::ofstream(dir / "ResourceData.csv", std::ios::binary | std::ios::app) << "2999,Effects/NoSuchEffect\n";
  std::ofstream(dir / "WeaponPrefab.csv", std::ios::binary | std::ios::app) << "7,Weapons/Imaginary\n";
  EXPECT_EQ(Check(), 1);
  const std::string report = out.str();
  for (const std::string& line :
       {(dir / "ResourceData.csv").string() + ": record 19: resource 2999 names \"Effects/NoSuchEffect\"",
        (dir / "WeaponPrefab.csv").string() + ": record 10: weapon 7 names \"Weapons/Imaginary\""}) {
    EXPECT_NE(report.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << report;
  }
  EXPECT_NE(report.find("2 failures"), std::string::npos) << report;
  EXPECT_EQ(report.find("ok:"), std::string::npos) << report;
}

TEST_F(DataCommandTest, CheckOfAFolderThatIsNoneFails) {
  EXPECT_EQ(app::RunDataCheck((dir / "nothing").string(), out, err), 2);
  EXPECT_NE(err.str().find("is not a folder"), std::string::npos);
}

TEST_F(DataCommandTest, DumpShowsFilteredOrRawRecords) {
  // The filtered dump drops the comment, the blank line and the record with an empty first cell;
  // the raw one shows all five. Quotes and line breaks inside cells are printed as escapes, so
  // each record stays on one line of output.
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
  // The record before the bad one has already been printed when the command fails.
  EXPECT_EQ(out.str(), "[\"ok\"]\n");
  EXPECT_EQ(err.str(), (dir / "bad.csv").string() + ": record 2: malformed cell: a lone double quote\n");
  err.str("");
  EXPECT_EQ(Dump((dir / "none.csv").string(), false), 2);
  EXPECT_NE(err.str().find("cannot read"), std::string::npos);
  EXPECT_EQ(Dump(dir.string(), false), 2);
  // The file's own fault would give 1, so the 2 shows that the encoding is judged before its
  // records.
  EXPECT_EQ(app::RunDataDump((dir / "bad.csv").string(), false, "EBCDIC-7", out, err), 2);
}

TEST_F(DataCommandTest, DevicesAndOversizedFilesAreRefusedBeforeTheyAreRead) {
  // A sparse file one byte over the bound: nothing of it is in memory, nor read.
  const fs::path huge = dir / "huge.csv";
  std::ofstream(huge, std::ios::binary).put('a');
  // 64 << 20 is 67108864, the bound named in the message, and one byte more is the smallest size
  // refused.
  fs::resize_file(huge, (64u << 20) + 1);
  struct Case {
    std::string file;
    std::string why;
  };
  // Reading /dev/zero would never reach an end, so the kind of file has to be looked at first.
  for (const Case& c :
       std::vector<Case>{{"/dev/zero", "is a device, not a file"}, {huge.string(), "is larger than 67108864 bytes"}}) {
    err.str("");
    EXPECT_EQ(Dump(c.file, false), 2) << c.file;
    EXPECT_NE(err.str().find("cannot read " + c.file + ": " + c.why), std::string::npos) << err.str();
  }
  fs::remove(dir / "ItemPrefab.csv");
  // The old file is removed first because create_symlink fails on an existing path. The check must
  // judge what the link leads to, and it counts as one failed table, hence 1 and not 2.
  fs::create_symlink("/dev/zero", dir / "ItemPrefab.csv");
  EXPECT_EQ(Check(), 1);
  EXPECT_NE(out.str().find("ItemPrefab.csv: cannot read the table: is a device, not a file"), std::string::npos)
      << out.str();
}

// An output that runs out of memory on its first write, as a large table's output may.
class OutOfMemoryBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { throw std::bad_alloc(); }
  // A stream may write blocks through xsputn or single characters through overflow, so both must
  // throw.
  std::streamsize xsputn(const char*, std::streamsize) override { throw std::bad_alloc(); }
};

TEST_F(DataCommandTest, RunningOutOfMemoryEndsTheCommandWithAMessage) {
  Write("t.csv", "1,a\n2,b\n");
  OutOfMemoryBuffer buffer;
  std::ostream failing(&buffer);
  // Without this mask the stream's output operators would catch the exception and only set badbit,
  // and the command would never see it.
  failing.exceptions(std::ios::badbit);  // the stream passes the allocation failure on
  EXPECT_EQ(app::RunDataDump((dir / "t.csv").string(), false, "UTF-8", failing, err), 1);
  EXPECT_EQ(err.str(), "data dump: not enough memory to read " + (dir / "t.csv").string() + "\n");
  err.str("");
  EXPECT_EQ(app::RunDataCheck(dir.string(), failing, err), 1);
  EXPECT_EQ(err.str(), "data check: not enough memory to check the tables\n");
}

}  // namespace
}  // namespace gb
