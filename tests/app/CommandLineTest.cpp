/*
 * Pins the exit codes and messages of the command line. The first three tests hand word lists to
 * app::RunCommandLine inside the test process and read two string streams; the last three run the
 * built binary through a shell and see its exit code and output. A command hands back its own
 * result through app::ExitCode(), which outlives a single run and so is cleared before each one.
 * The tests expect 0 where help is printed, 1 when a command throws and 2 for an unknown word or
 * option.
 */
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/commands/CommandLine.h"
#include "app/commands/Commands.h"
#include "support/GasboundBinary.h"
#include "support/ShellCommand.h"

namespace gb {
namespace {

// The app as main() builds it, plus a subcommand with subcommands of its own that the
// command line code has never heard of, the way later commands are added.
struct Fixture {
  Fixture() {
    app.require_subcommand(1);
    app::AddDataCommand(app);
    app::AddLevelCommand(app);
    CLI::App* late = app.add_subcommand("late", "A command added later");
    // With a subcommand required here too, typing only "late" is an error to the parser, the same
    // state as "data" without its subcommand.
    late->require_subcommand(1);
    // 7 differs from the 0 that Run sets beforehand and from the 1 and 2 expected for errors, so
    // seeing it proves that the callback ran and its code came through.
    late->add_subcommand("run", "Runs")->callback([] { app::ExitCode() = 7; });
    late->add_subcommand("fail", "Fails")->callback([] { throw std::runtime_error("the disk is full"); });
  }
  int Run(const std::vector<std::string>& args) {
    // The callbacks write to this same place, so without the reset a run whose command sets
    // nothing could report the code of an earlier one.
    app::ExitCode() = 0;
    return app::RunCommandLine(app, args, out, err);
  }
  CLI::App app{"Gasbound"};
  std::ostringstream out, err;
};

TEST(CommandLineTest, NoSubcommandPrintsTheHelpOfTheCommandThatNeedsOne) {
  struct Case {
    std::vector<std::string> args;
    std::string shows;  // a line of the help printed
  };
  for (const Case& c : {Case{{}, "Subcommands:"}, Case{{"data"}, "check"}, Case{{"late"}, "run"}}) {
    // A new fixture for each case, because the string streams append: help left by an earlier case
    // could otherwise satisfy this search.
    Fixture f;
    // Stopping short of a needed subcommand counts as asking for help: exit code 0, the text on
    // out and nothing on err.
    EXPECT_EQ(f.Run(c.args), 0);
    EXPECT_NE(f.out.str().find(c.shows), std::string::npos) << f.out.str();
    EXPECT_TRUE(f.err.str().empty()) << f.err.str();
  }
}

TEST(CommandLineTest, AnUnknownWordIsNamedWithTheHelpOfWhereItWasTyped) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
    std::string shows;
  };
  // The prefix names the command reached before the bad word, so "chek" after data is reported by
  // "gasbound data". In the second case the option after "frob" must not take the blame.
  const std::vector<Case> cases{
      {{"frob"}, "gasbound: unknown command \"frob\"", "level"},
      {{"frob", "--seed", "1"}, "gasbound: unknown command \"frob\"", "data"},
      {{"data", "chek"}, "gasbound data: unknown command \"chek\"", "dump"},
      {{"late", "walk"}, "gasbound late: unknown command \"walk\"", "run"},
  };
  for (const Case& c : cases) {
    Fixture f;
    EXPECT_EQ(f.Run(c.args), 2) << c.error;
    // rfind with position 0 can match only at the start, and the added newline makes the error the
    // whole first line; the help is then looked for in the same stream.
    EXPECT_EQ(f.err.str().rfind(c.error + "\n", 0), 0u) << f.err.str();
    EXPECT_NE(f.err.str().find(c.shows), std::string::npos) << f.err.str();
  }
}

TEST(CommandLineTest, KnownCommandsRunAndParserErrorsKeepTheirMessage) {
  Fixture f;
  EXPECT_EQ(f.Run({"late", "run"}), 7);
  Fixture g;
  // Here the command is known but lacks a required option, so the message about --seed has to come
  // through instead of the help alone.
  EXPECT_NE(g.Run({"level"}), 0);
  EXPECT_NE(g.err.str().find("--seed is required"), std::string::npos) << g.err.str();
  Fixture h;
  EXPECT_EQ(h.Run({"--help"}), 0);
  EXPECT_NE(h.out.str().find("Subcommands:"), std::string::npos);
  Fixture d;  // a word where the command takes one is the command's, not a subcommand
  EXPECT_EQ(d.Run({"data", "check", "/nonexistent-tables"}), 2);
  Fixture e;  // a command that throws ends with its reason, not the runtime's abort
  EXPECT_EQ(e.Run({"late", "fail"}), 1);
  EXPECT_EQ(e.err.str(), "gasbound: the disk is full\n");
}

TEST(CommandLineTest, TheBinaryHelpsWithoutArgumentsAndNamesAnUnknownCommand) {
  const std::string binary = test::ShellQuote(test::GasboundBinary());
  const test::ShellResult bare = test::RunShell(binary);
  EXPECT_EQ(bare.exitCode, 0) << bare.output;
  // The fixture above has no "server", so its place in the top-level help is checked only here, on
  // the real binary.
  for (const char* command : {"data", "level", "server"}) {
    EXPECT_NE(bare.output.find(command), std::string::npos) << bare.output;
  }
  const test::ShellResult unknown = test::RunShell(binary + " frob");
  EXPECT_EQ(unknown.exitCode, 2) << unknown.output;
  EXPECT_NE(unknown.output.find("gasbound: unknown command \"frob\""), std::string::npos) << unknown.output;
  EXPECT_NE(unknown.output.find("Subcommands:"), std::string::npos) << unknown.output;
}

TEST(CommandLineTest, AnOutOfRangeNumberIsNamedWithItsRange) {
  struct Case {
    const char* args;
    const char* error;
    const char* top;  // the range's top as printed
  };
  // Each error text stops after the lower bound and the upper one is searched for separately, so
  // the check does not fix the wording between them.
  const Case cases[] = {
      {"play --at -1", "gasbound play: --at: '-1' is not a number from 0", "86400"},
      {"server --port 99999", "gasbound server: --port: '99999' is not a number from 0", "65535"},
      // NaN is not below or above anything: it must not pass a range for that.
      {"play --at nan", "--at: 'nan' is not a number from 0", "86400"},
      {"match --players 2 --latency nan", "--latency: 'nan' is not a number from 0", "5000"},
      {"match --players 2 --loss -nan", "--loss: '-nan' is not a number from 0", "1"},
      {"level --seed 7 --zone-time nan", "--zone-time: 'nan' is not a number from 0", "100000"},
      // A server with a flush tick of NaN started and never relayed a stream.
      {"server --flush-ms nan", "--flush-ms: 'nan' is not a number from 0", "100"},
      {"server --status-interval nan", "--status-interval: 'nan' is not a number from 0", "86400"},
      {"server --check 127.0.0.1:9 --check-timeout nan", "--check-timeout: 'nan' is not a number from 0.1", "120"},
  };
  // Only the path is quoted, so a space in it does no harm; the arguments stay unquoted for the
  // shell to split into words.
  const std::string binary = test::ShellQuote(test::GasboundBinary());
  for (const Case& c : cases) {
    const test::ShellResult r = test::RunShell(binary + " " + c.args);
    EXPECT_NE(r.exitCode, 0) << c.args;
    EXPECT_NE(r.output.find(c.error), std::string::npos) << c.args << ": " << r.output;
    EXPECT_NE(r.output.find(c.top), std::string::npos) << c.args << ": " << r.output;
    // The length limit keeps the answer to a short message: a long help page after the error would
    // break it.
    EXPECT_LT(r.output.size(), 200u) << c.args << ": " << r.output;
  }
}

// Every error names the word at fault, what was wanted, and where to read more, for every
// subcommand.
TEST(CommandLineTest, EveryErrorNamesTheWordAtFaultAndWhatWasExpected) {
  struct Case {
    const char* args;
    const char* error;
  };
  // An option is named without its value, so --bogus=1 is reported as --bogus, and valid options
  // before the bad one are passed over. The text is searched for anywhere in the output, so a case
  // may leave out the closing "see" part.
  const Case cases[] = {
      {"--bogus", "gasbound: unknown option --bogus; see gasbound --help"},
      {"match --bogus", "gasbound match: unknown option --bogus; see gasbound match --help"},
      {"play --bogus=1", "gasbound play: unknown option --bogus; see gasbound play --help"},
      {"server --port 1 -x", "gasbound server: unknown option -x; see gasbound server --help"},
      {"level --seed 1 --view --frob", "gasbound level: unknown option --frob; see gasbound level --help"},
      {"data check --strict", "gasbound data check: unknown option --strict; see gasbound data check --help"},
      {"match --players two",
       "gasbound match: --players: 'two' is not a number from 2 to 20; see gasbound match --help"},
      {"match --players 50", "gasbound match: --players: '50' is not a number from 2 to 20"},
      {"play --bots many", "gasbound play: --bots: 'many' is not a number from 0 to 19"},
      {"match --players", "gasbound match: --players needs a value: a number from 2 to 20"},
      {"play extra", "gasbound play: unexpected word 'extra'; see gasbound play --help"},
  };
  const std::string binary = test::ShellQuote(test::GasboundBinary());
  for (const Case& c : cases) {
    const test::ShellResult r = test::RunShell(binary + " " + c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args << ": " << r.output;
    EXPECT_NE(r.output.find(c.error), std::string::npos) << c.args << ": " << r.output;
  }
}

}  // namespace
}  // namespace gb
