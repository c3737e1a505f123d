// Every setting of the room server has a flag and a line in the config file: what
// --print-config writes, --config reads back to the same settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/GasboundBinary.h"
#include "support/ShellCommand.h"

namespace gb::test {
namespace {

// Runs the real binary twice through the shell: once with a few settings given as flags and its
// output redirected to a file, then with only that file as its configuration. The second run's
// output must equal the file's text exactly, and that same text is then searched for the setting
// names.
TEST(ServerConfigFileTest, PrintedSettingsNameEveryFlagAndReadBackTheSame) {
  // The process id in the name keeps test processes running at the same time from writing over
  // each other's file.
  const std::string file =
      (std::filesystem::temp_directory_path() / ("gb_server_config_" + std::to_string(getpid()) + ".toml")).string();
  const std::string gasbound = ShellQuote(GasboundBinary());
  // Standard output goes to the file, not to `printed.output`. The version 1.10 is a telling
  // value: taken as a number it would come back as 1.1.
  const ShellResult printed = RunShell(gasbound +
                                       " server --print-config --max-rooms 7 --login-timeout 3 --game-version 1.10 "
                                       "--connections-per-host 9 --bind 127.0.0.1 > " +
                                       ShellQuote(file));
  ASSERT_EQ(printed.exitCode, 0) << printed.output;
  // No setting is given as a flag here, so the first run's values can reach this one only through
  // the file.
  const ShellResult again = RunShell(gasbound + " server --config " + ShellQuote(file) + " --print-config");
  ASSERT_EQ(again.exitCode, 0) << again.output;
  std::ifstream in(file);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string first((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(again.output, first) << "the file reads back as it was written";
  // One line per setting of ServerConfig (and of the server around it), with its value.
  const char* lines[] = {"max-rooms = 7",
                         "login-timeout = 3",
                         "game-version = \"1.10\"",
                         "connections-per-host = 9",
                         "bind = \"127.0.0.1\"",
                         "port = ",
                         "db = ",
                         "max-message-bytes = ",
                         "max-players = ",
                         "max-peers = ",
                         "rate = ",
                         "burst = ",
                         "kept-kib-per-room = ",
                         "kept-kib-per-player = ",
                         "kept-messages-per-room = ",
                         "kept-messages-per-player = ",
                         "kept-reserved-messages = ",
                         "kept-reserved-kib = ",
                         "joins-per-player = ",
                         "joins-per-host = ",
                         "join-backlog-kib = ",
                         "max-queued-kib = ",
                         "queue-check-kib = ",
                         "new-accounts-per-hour = ",
                         "new-accounts-burst = ",
                         "flush-ms = ",
                         "shed-after-ms = ",
                         "flush-datagrams-per-pump = ",
                         "pump-interval-ms = ",
                         "new-connections-per-second = ",
                         "new-connections-burst = ",
                         "handshakes-per-host = ",
                         "handshake-timeout = ",
                         "status-interval = ",
                         "log-level = "};
  // The newline in front ties each name to the start of a line: without it "burst = " would also
  // be found inside "new-accounts-burst = ".
  for (const char* line : lines) EXPECT_NE(first.find(std::string("\n") + line), std::string::npos) << line;
  // What only runs once (a check, the key's fingerprint) is no setting.
  for (const char* never : {"\ncheck", "\nfingerprint", "\nprint-config", "\nconfig"}) {
    // Here too the newline matters: a bare "check" would match the "queue-check-kib" line.
    EXPECT_EQ(first.find(never), std::string::npos) << never;
  }
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace gb::test
