// The log's two ends: the terminal shows what its level lets through, the file keeps
// everything from its own level on, a new file each run, the last runs' kept beside it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/Log.h"

namespace gb {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(LogFileTest, TheFileKeepsWhatTheTerminalLeavesOutAndRunsRotate) {
  const fs::path dir = fs::temp_directory_path() / ("gb_log_" + std::to_string(getpid()));
  const fs::path file = dir / "logs" / "gasbound.log";
  log::SetPrintLevel(LogLevel::Warning);
  for (int run = 1; run <= 5; ++run) {
    ASSERT_TRUE(log::OpenFile(file, LogLevel::Info, 1024 * 1024, 3)) << run;
    log::Info("run {} info", run);
    log::Warning("run {} warning", run);
    log::Debug("run {} debug", run);
    EXPECT_FALSE(log::Wanted(LogLevel::Debug)) << "debug lines are not even formatted";
    log::CloseFile();
  }
  log::SetPrintLevel(LogLevel::Info);
  const std::string last = Read(file);
  EXPECT_NE(last.find("[info] run 5 info"), std::string::npos) << last;
  EXPECT_NE(last.find("[warning] run 5 warning"), std::string::npos) << last;
  EXPECT_EQ(last.find("debug"), std::string::npos) << last;
  EXPECT_EQ(last.find("run 4"), std::string::npos) << "a new file each run";
  EXPECT_NE(Read(dir / "logs" / "gasbound.1.log").find("run 4 info"), std::string::npos);
  EXPECT_NE(Read(dir / "logs" / "gasbound.3.log").find("run 2 info"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "logs" / "gasbound.4.log")) << "three old runs are kept";
  // A file that cannot be made is said, and the log goes on.
  std::string why;
  EXPECT_FALSE(log::OpenFile("/proc/gb-no-such/gasbound.log", LogLevel::Info, 1024, 1, &why));
  EXPECT_FALSE(why.empty());
  log::Info("still logging");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace gb
