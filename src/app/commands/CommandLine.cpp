#include "app/commands/CommandLine.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <exception>
#include <iostream>
#include <new>
#include <regex>

#include <fmt/format.h>

#include "app/commands/Commands.h"

namespace gb::app {
namespace {

// The words of the command as the user typed them ("gasbound data").
std::string CommandPath(const CLI::App& command) {
  std::string path = command.get_name();
  for (const CLI::App* p = command.get_parent(); p != nullptr; p = p->get_parent()) {
    path.insert(0, " ").insert(0, p->get_name());
  }
  return path;
}

// The command's help with its whole path on the usage line.
std::string Help(const CLI::App& command) {
  const CLI::App* parent = command.get_parent();
  return parent != nullptr ? command.help(CommandPath(*parent)) : command.help();
}

bool TakesPositionals(const CLI::App& command) {
  return !command.get_options([](const CLI::Option* o) { return o->get_positional(); }).empty();
}

// Follows the leading words down the subcommands. Stops at the first option (the parser
// then deals with it) or at a command that takes words of its own.
struct Walk {
  CLI::App* command;
  std::string unknown;   // the first word that names no subcommand of `command`
  bool missing = false;  // `command` needs a subcommand and none was given
};

Walk WalkSubcommands(CLI::App& app, const std::vector<std::string>& args) {
  Walk walk{&app, {}, false};
  for (const std::string& word : args) {
    if (!word.empty() && word[0] == '-') return walk;
    CLI::App* next = nullptr;
    for (CLI::App* sub : walk.command->get_subcommands([](CLI::App*) { return true; })) {
      if (sub->check_name(word)) next = sub;
    }
    if (next == nullptr) {
      if (walk.command->get_require_subcommand_min() > 0 && !TakesPositionals(*walk.command)) walk.unknown = word;
      return walk;
    }
    walk.command = next;
  }
  walk.missing = walk.command->get_require_subcommand_min() > 0;
  return walk;
}

// The option words the user typed after the command's own words that the command does
// not know ("--bogus", "-x", "--bogus=1"); the first one, or empty.
std::string UnknownOption(const CLI::App& command, const std::vector<std::string>& args) {
  for (const std::string& word : args) {
    if (word.size() < 2 || word[0] != '-' || word == "--") continue;
    // A negative number is a value ("--latency -5", "-nan").
    if (std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '.' || word == "-nan" || word == "-inf")
      continue;
    std::string name = word.substr(0, word.find('='));
    if (command.get_option_no_throw(name) == nullptr) return name;
  }
  return {};
}

// CLI11's words turned into the ones a newcomer reads: what was typed and what was wanted.
std::string Reworded(const std::string& message) {
  static const std::regex range(R"(^(\S+): Value (.*) not in range (\S+) to (\S+)$)");
  static const std::regex missing(R"(^(\S+): \d+ required (.*) missing$)");
  static const std::regex extra(R"(^The following arguments? (?:was|were) not expected: (.*)$)");
  std::smatch m;
  if (std::regex_match(message, m, range)) {
    return fmt::format("{}: '{}' is not a number from {} to {}", m[1].str(), m[2].str(), m[3].str(), m[4].str());
  }
  if (std::regex_match(message, m, missing)) {
    static const std::regex bounded(R"(^[A-Z]+(?::[A-Z]+)? in \[(\S+) - (\S+)\]$)");
    const std::string wanted = m[2].str();
    std::smatch b;
    if (std::regex_match(wanted, b, bounded)) {
      return fmt::format("{} needs a value: a number from {} to {}", m[1].str(), b[1].str(), b[2].str());
    }
    return fmt::format("{} needs a value: {}", m[1].str(), wanted);
  }
  if (std::regex_match(message, m, extra)) return fmt::format("unexpected word '{}'", m[1].str());
  return message;
}

}  // namespace

int RunCommandLine(CLI::App& app, const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (app.get_name().empty()) app.name("gasbound");  // the usage line names the program
  const Walk walk = WalkSubcommands(app, args);
  if (walk.missing) {
    out << Help(*walk.command);
    return 0;
  }
  if (!walk.unknown.empty()) {
    err << CommandPath(*walk.command) << ": unknown command \"" << walk.unknown << "\"\n\n" << Help(*walk.command);
    return 2;
  }
  try {
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // the parser takes them last first
    app.parse(reversed);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e, out, err);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e, out, err);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e, out, err);
  } catch (const CLI::ParseError& e) {
    // Every error names the word at fault and what was expected, and where to read more.
    const std::string where = CommandPath(*walk.command);
    const bool unexpected =
        dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr || dynamic_cast<const CLI::RequiredError*>(&e) != nullptr;
    if (const std::string option = unexpected ? UnknownOption(*walk.command, args) : std::string(); !option.empty()) {
      err << where << ": unknown option " << option << "; see " << where << " --help\n";
    } else {
      err << where << ": " << Reworded(e.what()) << "; see " << where << " --help\n";
    }
    return 2;
  } catch (const std::bad_alloc&) {
    err << CommandPath(app) << ": not enough memory\n";
    return 1;
  } catch (const std::exception& e) {
    // A command that fails in a way it did not report itself still ends with its reason
    // and a failing exit code, never with the runtime's terminate message.
    err << CommandPath(app) << ": " << e.what() << "\n";
    return 1;
  }
  return ExitCode();
}

int RunCommandLine(CLI::App& app, int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunCommandLine(app, args, std::cout, std::cerr);
}

}  // namespace gb::app
