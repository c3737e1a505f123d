#include "app/commands/Commands.h"

namespace gb::app {

// Here rather than in main.cpp, so that tests can run a command's callback.
int& ExitCode() {
  static int code = 0;
  return code;
}

}  // namespace gb::app
