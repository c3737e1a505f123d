#include "app/commands/CommandLine.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <new>

#include "app/commands/Commands.h"

namespace gb::app {
namespace {

// The words of the command as the user typed them ("gasbound data").
std::string CommandPath(const CLI::App& command) {
  std::string path = command.get_name();
  for (const CLI::App* p = command.get_parent(); p != nullptr; p = p->get_parent()) {
    path = p->get_name() + " " + path;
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
  } catch (const CLI::ParseError& e) {
    return app.exit(e, out, err);
  } catch (const std::bad_alloc&) {
    err << CommandPath(app) << ": not enough memory\n";
    return 1;
  }
  return ExitCode();
}

int RunCommandLine(CLI::App& app, int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunCommandLine(app, args, std::cout, std::cerr);
}

}  // namespace gb::app
