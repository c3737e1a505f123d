#pragma once
// Each subcommand of `gasbound` adds itself to the command line here. The command-line
// library is included only by the .cpp files that parse (its headers are slow to build).
#include <cstdint>
#include <string>

namespace CLI {
class App;
}

namespace gb::app {

// Exit code of the subcommand that ran; set by its callback.
int& ExitCode();
// "HOST:PORT" with a port of 1..65535; false for anything else.
bool ParseHostPort(const std::string& text, std::string& host, std::uint16_t& port);

void AddDataCommand(CLI::App& app);
// `gasbound server`: the dedicated room server and its account service.
void AddServerCommand(CLI::App& app);
// `gasbound level --seed N [--png FILE] [--view] [--screenshot FILE --frames K]`
void AddLevelCommand(CLI::App& app);
// `gasbound play`: the game in a window, from the main menu.
void AddPlayCommand(CLI::App& app);
// `gasbound match [--players N] [--seed S] [--matches K] [--server HOST:PORT] ...`
void AddMatchCommand(CLI::App& app);
// `gasbound directory --db URL`: the live servers of a cluster and their rooms, as JSON.
void AddDirectoryCommand(CLI::App& app);

}  // namespace gb::app
