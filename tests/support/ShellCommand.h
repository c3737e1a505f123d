#pragma once
// Runs a command line through /bin/sh and collects its output (stdout and stderr
// together, in order) and exit code, for tests of the tools as a user runs them.
#include <string>

namespace gb::test {

struct ShellResult {
  int exitCode = -1;  // 128 + N when killed by signal N
  std::string output;
};

ShellResult RunShell(const std::string& command_line);

// `text` quoted for the shell.
std::string ShellQuote(const std::string& text);

}  // namespace gb::test
