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

// Both are tried by the clients' one rule (10 s with growing waits) and then exit 1 with
// the cause; `play` does so before it opens any window.
TEST(ToolProcessTest, MatchAgainstAServerThatIsNotThereSaysSoAtOnce) {
  const auto start = std::chrono::steady_clock::now();
  // A port nobody listens on.
  Child match({test::GasboundBinary(), "match", "--server", "127.0.0.1:9", "--players", "2"}, true);
  std::string said;
  EXPECT_TRUE(match.ReadUntil("trying again for 10 s", &said));
  EXPECT_NE(said.find("gasbound match: Disconnected: no answer from 127.0.0.1:9"), std::string::npos) << said;
  EXPECT_TRUE(match.ReadUntil("cannot play on 127.0.0.1:9: no answer from 127.0.0.1:9 in", &said));
  EXPECT_NE(said.find("(is the server running, is UDP open?)"), std::string::npos) << said;
  EXPECT_EQ(match.Wait(20.0), 1);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 20.0);
}

TEST(ToolProcessTest, PlayOnAServerThatIsNotThereExitsWithTheCause) {
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("gb_nowhere_" + std::to_string(getpid()));
  Child play({"/usr/bin/env", "XDG_DATA_HOME=" + data.string(), "SDL_VIDEODRIVER=offscreen", test::GasboundBinary(),
              "play", "--server", "127.0.0.1:9"},
             true);
  std::string said;
  EXPECT_TRUE(play.ReadUntil("trying again for 10 s", &said)) << "said once, at the first failure";
  EXPECT_TRUE(play.ReadUntil("gasbound: cannot play on 127.0.0.1:9: no answer from 127.0.0.1:9 in", &said));
  EXPECT_NE(said.find("(is the server running, is UDP open?)"), std::string::npos) << said;
  EXPECT_EQ(play.Wait(20.0), 1);
  std::filesystem::remove_all(data);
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
