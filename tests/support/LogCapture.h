#pragma once
// Collects the developer log while it lives, so a test can assert on warnings.
#include <string>
#include <vector>

#include "common/Log.h"

namespace gb::test {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  struct Line {
    LogLevel level;
    std::string text;
  };
  const std::vector<Line>& Lines() const { return lines_; }
  // How many lines at `level` equal `text` exactly.
  int Count(LogLevel level, const std::string& text) const;
  // How many lines at `level` contain `fragment`.
  int CountContaining(LogLevel level, const std::string& fragment) const;
  std::vector<std::string> Texts(LogLevel level) const;
  void Clear() { lines_.clear(); }

 private:
  int id_;
  std::vector<Line> lines_;
};

}  // namespace gb::test
