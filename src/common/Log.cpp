/*
 * Sends log lines to one spdlog logger, which has a stderr sink and at times a rotating file sink,
 * and then to the observers. The functions share one LogState, built on first use. The logger
 * drops a line below its own level before any sink sees it, so a change to a sink or its level has
 * to be followed by Apply. Observers are called whatever those levels are.
 */
#include "common/Log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <map>
#include <memory>

namespace gb::log {
namespace {

struct LogState {
  std::shared_ptr<spdlog::logger> logger;
  // stderr, so that commands printing JSON on stdout stay parseable.
  std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console;
  std::shared_ptr<spdlog::sinks::rotating_file_sink_mt> file;
  std::map<int, Observer> observers;
  int nextObserver = 1;
  bool printing = true;
  spdlog::level::level_enum printLevel = spdlog::level::info;
  LogState() {
    console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    logger = std::make_shared<spdlog::logger>("gasbound", console);
    Apply();
  }
  // Each sink takes its own level; the logger passes the lowest of them.
  void Apply() {
    console->set_level(printing ? printLevel : spdlog::level::off);
    // With the console at info and the file at debug the logger passes debug, and the console
    // drops those lines itself. With printing off and no file the result is off, so Wanted then
    // depends on the observers alone.
    auto lowest = console->level();
    if (file && file->level() < lowest) lowest = file->level();
    logger->set_level(lowest);
  }
};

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
  // The message goes in as an argument, so braces inside it are not read as a format.
  s.logger->log(ToSpd(level), "{}", message);
  if (s.observers.empty()) return;
  // Copy: an observer may remove itself.
  auto observers = s.observers;
  for (auto& [id, observer] : observers) observer(level, message);
}

void SetPrintLevel(LogLevel level) {
  LogState& s = State();
  s.printLevel = ToSpd(level);
  s.Apply();
}

bool Wanted(LogLevel level) {
  LogState& s = State();
  return !s.observers.empty() || s.logger->should_log(ToSpd(level));
}

void SetPrinting(bool on) {
  LogState& s = State();
  s.printing = on;
  s.Apply();
}

bool OpenFile(const std::filesystem::path& path, LogLevel level, std::size_t max_bytes, std::size_t files,
              std::string* error) {
  LogState& s = State();
  try {
    std::filesystem::create_directories(path.parent_path());
    // A new file for each run; the last runs' are kept as FILE.1, FILE.2, ...
    auto file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path.string(), max_bytes, files, true);
    file->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    file->set_level(ToSpd(level));
    // The old file is dropped after the new sink exists, so a failure to make one leaves the
    // previous file in use.
    CloseFile();
    s.file = file;
    s.logger->sinks().push_back(file);
    s.Apply();
    return true;
  } catch (const std::exception& e) {
    if (error != nullptr) *error = e.what();
    return false;
  }
}

void CloseFile() {
  LogState& s = State();
  if (!s.file) return;
  s.file->flush();
  auto& sinks = s.logger->sinks();
  // Must come before the reset below: a null pointer would match no sink, and the logger would go
  // on writing to the file.
  sinks.erase(std::remove(sinks.begin(), sinks.end(), s.file), sinks.end());
  s.file.reset();
  s.Apply();
}

void Flush() { State().logger->flush(); }

int AddObserver(Observer observer) {
  LogState& s = State();
  // Ids count up and are not reused, so a late RemoveObserver cannot hit a newer observer.
  const int id = s.nextObserver++;
  s.observers.emplace(id, std::move(observer));
  return id;
}

void RemoveObserver(int id) { State().observers.erase(id); }

}  // namespace gb::log
