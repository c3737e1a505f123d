#pragma once
// Child: a program run as its own process for end-to-end tests, with its stdout (and its
// log on stderr, when asked) on a pipe (read line by line) and the test's environment. Killed when the object goes
// unless it was waited for.
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace gb::test {

class Child {
 public:
  explicit Child(const std::vector<std::string>& args, bool with_log = false);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return pid_ > 0; }
  // The next line of its output (with its newline), or empty at the end.
  std::string ReadLine();
  // Reads lines until one contains `fragment` (true, the line in *found) or the output ends.
  bool ReadUntil(const std::string& fragment, std::string* found = nullptr);
  // A `gasbound server` child's port, read from its "listening on port N" line; 0 when it
  // never said it.
  std::uint16_t ListeningPort();
  void Signal(int sig);
  // Exit code, -2 when a signal ended it, or -1 when it did not exit in time (it is then
  // killed).
  int Wait(double seconds = 10.0);

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
  bool waited_ = false;
};

}  // namespace gb::test
