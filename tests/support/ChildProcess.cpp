/*
 * Starts a program with its output on a pipe, reads it line by line and collects its exit status.
 * The constructor spawns, the reading methods block until a line or the end of output, and Wait
 * reaps the child, which also tells the destructor there is nothing left to kill.
 */
#include "support/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace gb::test {

using Clock = std::chrono::steady_clock;

Child::Child(const std::vector<std::string>& args, bool with_log) {
  int fds[2];
  // On failure pid_ stays -1 and out_ null: Started() is false and reads give an empty line.
  if (pipe(fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  if (with_log) posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // No PATH search is done, so args[0] must be a path.
  if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // While this end stayed open here, reading would never reach the end of output.
  close(fds[1]);
  out_ = fdopen(fds[0], "r");
}

bool Child::ReadUntil(const std::string& fragment, std::string* found) {
  // A blank line still holds its newline, so only the end of output is empty.
  for (std::string line = ReadLine(); !line.empty(); line = ReadLine()) {
    if (line.find(fragment) != std::string::npos) {
      if (found != nullptr) *found = line;
      return true;
    }
  }
  return false;
}

std::uint16_t Child::ListeningPort() {
  std::string line;
  unsigned port = 0;
  if (!ReadUntil("listening on port", &line)) return 0;
  if (std::sscanf(line.c_str() + line.find("listening on port"), "listening on port %u", &port) != 1) return 0;
  return port <= 65535 ? static_cast<std::uint16_t>(port) : 0;
}

Child::~Child() {
  if (pid_ > 0 && !waited_) {
    kill(pid_, SIGKILL);
    // Reaps the killed child, so no zombie is left.
    Wait();
  }
  if (out_ != nullptr) fclose(out_);
}

std::string Child::ReadLine() {
  // A line longer than the buffer (a match's JSON line) comes in pieces: all of it.
  std::string line;
  char buf[512];
  while (out_ != nullptr && fgets(buf, sizeof buf, out_) != nullptr) {
    line += buf;
    if (!line.empty() && line.back() == '\n') break;
  }
  return line;
}

void Child::Signal(int sig) { kill(pid_, sig); }

int Child::Wait(double seconds) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (Clock::now() < deadline) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      waited_ = true;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid_, SIGKILL);
  // Blocks, but only briefly after SIGKILL.
  waitpid(pid_, &status, 0);
  waited_ = true;
  return -1;
}

}  // namespace gb::test
