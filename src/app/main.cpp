// gasbound: one binary, one subcommand per job (see README.md).
#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>

#include "app/commands/CommandLine.h"
#include "app/commands/Commands.h"
#include "common/ConstData.h"

int main(int argc, char** argv) try {
  CLI::App app{"Gasbound: a small online top-down action game"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("gasbound ") + gb::ConstData::Version);
  // Subcommands register here, one line each.
  gb::app::AddDataCommand(app);
  gb::app::AddServerCommand(app);
  gb::app::AddLevelCommand(app);
  gb::app::AddPlayCommand(app);
  gb::app::AddMatchCommand(app);
  gb::app::AddDirectoryCommand(app);
  return gb::app::RunCommandLine(app, argc, argv);
} catch (const std::exception& e) {
  // Setting up the commands failed before any could run (RunCommandLine reports the rest).
  std::cerr << "gasbound: " << e.what() << '\n';
  return 1;
}
