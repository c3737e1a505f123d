/*
 * Registers an observer on the developer log and stores each line with its level, for the look-ups
 * to scan.
 */
#include "support/LogCapture.h"

namespace gb::test {

LogCapture::LogCapture() {
  // The observer holds `this`, so the destructor must remove it.
  id_ = log::AddObserver([this](LogLevel level, std::string_view text) {
    // Copied, since the view need not outlive the callback.
    lines_.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() { log::RemoveObserver(id_); }

int LogCapture::Count(LogLevel level, const std::string& text) const {
  int n = 0;
  for (const auto& l : lines_) n += (l.level == level && l.text == text) ? 1 : 0;
  return n;
}

int LogCapture::CountContaining(LogLevel level, const std::string& fragment) const {
  int n = 0;
  for (const auto& l : lines_) n += (l.level == level && l.text.find(fragment) != std::string::npos) ? 1 : 0;
  return n;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
  std::vector<std::string> out;
  for (const auto& l : lines_) {
    if (l.level == level) out.push_back(l.text);
  }
  return out;
}

}  // namespace gb::test
