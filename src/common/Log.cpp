/*
 * Sends each line to a logger on stderr and to the registered observers. The print level and the
 * printing flag stop only the first path; observers get every line that reaches Write, whatever
 * its level.
 */
#include "common/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <map>
#include <memory>

namespace gb::log {
namespace {

struct LogState {
  std::shared_ptr<spdlog::logger> logger;
  std::map<int, Observer> observers;
  int nextObserver = 1;
  bool printing = true;
  LogState() {
    // stderr, so that commands printing JSON on stdout stay parseable.
    logger = spdlog::stderr_color_mt("gasbound");
    logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
  }
};

// Built at the first call, so logging also works from constructors of other static objects.
LogState& State() {
  static LogState state;
  return state;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
  }
  return spdlog::level::info;
}

}  // namespace

void Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  if (s.printing) s.logger->log(ToSpd(level), "{}", message);
  if (s.observers.empty()) return;
  // Copy: an observer may remove itself.
  auto observers = s.observers;
  // Because the copy is walked, an observer removed by another one during this line still receives
  // it.
  for (auto& [id, observer] : observers) observer(level, message);
}

void SetPrintLevel(LogLevel level) { State().logger->set_level(ToSpd(level)); }

bool Wanted(LogLevel level) {
  LogState& s = State();
  // One observer is enough to have debug lines formatted, even with printing off.
  return !s.observers.empty() || (s.printing && s.logger->should_log(ToSpd(level)));
}
void SetPrinting(bool on) { State().printing = on; }

int AddObserver(Observer observer) {
  LogState& s = State();
  // Ids are not reused, so removing an old id twice cannot hit a newer observer.
  const int id = s.nextObserver++;
  s.observers.emplace(id, std::move(observer));
  return id;
}

void RemoveObserver(int id) { State().observers.erase(id); }

}  // namespace gb::log
