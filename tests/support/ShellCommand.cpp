/*
 * Runs a command through popen, reads its pipe to the end and turns the wait status into a single
 * exit code.
 */
#include "support/ShellCommand.h"

#include <sys/wait.h>

#include <cstdio>

namespace gb::test {

ShellResult RunShell(const std::string& command_line) {
  ShellResult result;
  // The leading exec redirects the shell itself, so in "a; b" the errors of both commands reach
  // the pipe.
  std::FILE* pipe = ::popen(("exec 2>&1; " + command_line).c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = ::pclose(pipe);
  if (WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.exitCode = 128 + WTERMSIG(status);
  }
  return result;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // A single quote cannot stand inside single quotes, so the text is closed, an escaped quote
      // added and the text reopened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace gb::test
