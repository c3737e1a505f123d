/*
 * Runs the level command in-process through CLI11 and judges it by exit code, captured output and
 * the image it writes. Three kinds of outcome are told apart: success with 0, failures the command
 * reports itself (2 for a bad seed, 1 for an unwritable image), and values the parser rejects by
 * throwing before the command runs. The exit code is shared state behind app::ExitCode(), so it is
 * reset before each parse.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/commands/Commands.h"

namespace gb {
namespace {

struct CommandResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Parsing is what runs the command, so output capture has to start before it. Meant for arguments
// the parser accepts: a CLI::ParseError is not caught here and goes to the caller.
CommandResult RunLevel(std::vector<std::string> args) {
  CLI::App app;
  app::AddLevelCommand(app);
  // Set to a value none of the tests expect from a finished run, so a code left by an earlier run
  // can't pass for this one's.
  app::ExitCode() = -1;
  args.insert(args.begin(), "level");
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 parses a reversed list
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  app.parse(reversed);
  CommandResult r;
  r.out = ::testing::internal::GetCapturedStdout();
  r.err = ::testing::internal::GetCapturedStderr();
  r.exitCode = app::ExitCode();
  return r;
}

TEST(LevelCommandTest, PrintsTheSameLevelAsJsonEveryRunAndDrawsThePlan) {
  // The process id keeps test processes running side by side from sharing a file.
  const std::string png =
      (std::filesystem::temp_directory_path() / ("gasbound_level_plan_test_" + std::to_string(getpid()) + ".png"))
          .string();
  // Clears any leftover, so the file opened further down must come from this run.
  std::filesystem::remove(png);
  const CommandResult first = RunLevel({"--seed", "7", "--png", png});
  const CommandResult second = RunLevel({"--seed", "7"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // ordered_json keeps keys as printed, which lets the test pin their order; plain json would sort
  // them.
  const auto a = nlohmann::ordered_json::parse(first.out);
  auto b = nlohmann::ordered_json::parse(second.out);
  std::vector<std::string> keys;
  for (const auto& [k, v] : a.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"seed", "hash", "bounds", "rooms", "navigation", "timings"}));
  EXPECT_EQ(a["seed"], 7);
  EXPECT_EQ(a["hash"], "738fb9d73bfecfda");
  EXPECT_EQ(a["navigation"]["unreachableRooms"], 0);
  EXPECT_GT(a["navigation"]["polygons"].get<int>(), 50);
  int players = 0;
  for (std::size_t i = 0; i < a["rooms"].size(); ++i) {
    const auto& room = a["rooms"][i];
    EXPECT_EQ(room["id"], static_cast<int>(i) + 1);
    EXPECT_EQ(room["position"].size(), 3u);
    players += room["playerSpawnPoints"].get<int>();
  }
  EXPECT_GE(players, 20);
  // Only the timings may differ between runs.
  auto withoutTimings = a;
  withoutTimings.erase("timings");
  b.erase("timings");
  EXPECT_EQ(withoutTimings, b);

  std::ifstream file(png, std::ios::binary);
  ASSERT_TRUE(file.good());
  // A PNG starts with an 8-byte signature whose bytes 1 to 3 spell the name, then the IHDR chunk,
  // with width at offset 16 and height at 20, so 24 bytes are enough.
  unsigned char header[24] = {};
  file.read(reinterpret_cast<char*>(header), sizeof header);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "PNG");
  // PNG integers are big-endian: bytes 0, 0, 1, 45 give 1 * 256 + 45 = 301, just over the limit
  // checked below.
  const auto be32 = [&](int at) {
    return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
  };
  EXPECT_GT(be32(16), 300) << "width";
  EXPECT_GT(be32(20), 300) << "height";
  std::filesystem::remove(png);
}

TEST(LevelCommandTest, BadSeedGetsAClearErrorAndNoJson) {
  // Trailing characters, blanks, fractions and doubled signs are all refused, as are the two
  // values one step beyond the 32-bit signed range.
  for (const char* seed : {"abc", "7x", "", "2147483648", "-2147483649", "1.5", "+", "+-5", "++5", " 5"}) {
    const CommandResult r = RunLevel({"--seed", seed});
    EXPECT_EQ(r.exitCode, 2) << seed;
    EXPECT_TRUE(r.out.empty()) << seed;
    EXPECT_NE(r.err.find("bad seed"), std::string::npos) << r.err;
  }
  // Both ends of the 32-bit range are valid, and so is a single leading plus.
  for (const char* seed : {"-2147483648", "2147483647", "+7"}) {
    const CommandResult edge = RunLevel({"--seed", seed});
    EXPECT_EQ(edge.exitCode, 0) << seed << ": " << edge.err;
  }
  EXPECT_EQ(nlohmann::json::parse(RunLevel({"--seed", "+7"}).out)["seed"], 7);
}

// Values the command line parser refuses before anything runs, with a message naming the option.
TEST(LevelCommandTest, BadOptionValuesAreRefusedNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    const char* names;
  };
  const Case cases[] = {
      {{"--seed", "1", "--frames", "0"}, "--frames"},
      {{"--seed", "1", "--frames", "many"}, "--frames"},
      {{"--seed", "1", "--zone-time", "-1"}, "--zone-time"},
      {{"--seed", "1", "--camera-distance", "0"}, "--camera-distance"},
      {{"--seed", "1", "--png", "plan.png", "--view"}, "--png"},
      {{"--seed", "1", "--png", "plan.png", "--screenshot", "shot.png"}, "--png"},
      {{"--png", "plan.png"}, "--seed"},
  };
  for (const Case& c : cases) {
    CLI::App app;
    app::AddLevelCommand(app);
    app::ExitCode() = -1;
    std::vector<std::string> reversed(c.args.rbegin(), c.args.rend());
    // The list is consumed from its back, so the subcommand name is appended last to be read
    // first.
    reversed.push_back("level");
    std::string message;
    try {
      app.parse(reversed);
    } catch (const CLI::ParseError& e) {
      message = e.what();
    }
    // The label is the second to last argument, "--frames" in the first row, so each row needs at
    // least two.
    EXPECT_NE(message.find(c.names), std::string::npos) << c.args[c.args.size() - 2] << ": \"" << message << "\"";
    // Still -1 means the command body never set a code, so the refusal came from parsing alone.
    EXPECT_EQ(app::ExitCode(), -1) << "nothing ran for " << c.args.back();
  }
}

TEST(LevelCommandTest, UnwritablePlanIsAnError) {
  struct Case {
    const char* path;
    const char* why;
  };
  // /dev/full takes the file open and fails the writes: only a checked write sees it.
  for (const Case& c :
       {Case{"/nonexistent-dir/plan.png", "No such file or directory"}, Case{"/dev/full", "No space left on device"}}) {
    // The reason in the message must match the failing step: opening for the missing folder,
    // writing for the full device.
    const CommandResult r = RunLevel({"--seed", "3", "--png", c.path});
    EXPECT_EQ(r.exitCode, 1) << c.path;
    EXPECT_NE(r.err.find(std::string("cannot write ") + c.path + ": " + c.why), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace gb
