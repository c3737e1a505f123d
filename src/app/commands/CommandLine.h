#pragma once
// CommandLine: parses `gasbound`'s arguments and runs the subcommand they name, for any
// subcommands registered on the app (those added later included):
//   - a command that needs a subcommand and gets none (`gasbound`, `gasbound data`)
//     prints its help and exits 0;
//   - a word that names no subcommand there (`gasbound frob`, `gasbound data frob`) is
//     named in the error, followed by that command's help, and exits 2;
//   - anything else the parser refuses exits with its own message and code;
//   - running out of memory in any command ends it with a message and exit 1, and so does
//     any other exception a command lets out (its what() is the message).
#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace gb::app {

// `args` without the program name.
int RunCommandLine(CLI::App& app, const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
int RunCommandLine(CLI::App& app, int argc, char** argv);

}  // namespace gb::app
