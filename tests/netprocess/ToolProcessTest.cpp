// The tools that talk to a server, run as their own processes the way a newcomer runs
// them: a wrong address is named at once, not after minutes of retries.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/GasboundBinary.h"

namespace gb::test {
namespace {

TEST(ToolProcessTest, MatchAgainstAServerThatIsNotThereSaysSoAtOnce) {
  const auto start = std::chrono::steady_clock::now();
  // A port nobody listens on.
  Child match({test::GasboundBinary(), "match", "--server", "127.0.0.1:9", "--players", "2"}, true);
  std::string said;
  EXPECT_TRUE(match.ReadUntil("no answer from 127.0.0.1:9", &said));
  EXPECT_NE(said.find("is `gasbound server` running there"), std::string::npos) << said;
  EXPECT_EQ(match.Wait(20.0), 1);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 20.0);
}

// A table that is a pipe nobody writes to (a FIFO left in the data folder) is named as
// such, not waited on for ever.
TEST(ToolProcessTest, DataCommandsRefuseAPipeWithoutWaitingForAWriter) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("gb_fifo_" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const char* table : {"WeaponPrefab.csv", "ItemPrefab.csv", "ResourceData.csv", "WeaponData.csv"}) {
    std::ofstream(dir / table) << "";
  }
  const fs::path fifo = dir / "ItemPrefab.csv";
  fs::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    int exit;
    std::string says;
  };
  const Case cases[] = {
      {{"data", "dump", fifo.string()}, 2, "cannot read " + fifo.string() + ": is a pipe, not a file"},
      {{"data", "check", dir.string()}, 1, "ItemPrefab.csv: cannot read the table: is a pipe, not a file"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{test::GasboundBinary()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Child tool(args, true);
    EXPECT_EQ(tool.Wait(10.0), c.exit) << c.says;
    std::string said;
    EXPECT_TRUE(tool.ReadUntil(c.says, &said)) << c.says;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace gb::test
