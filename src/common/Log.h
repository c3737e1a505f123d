#pragma once
// The developer log: debug, information, warning and error lines, never shown to players.
// Debug lines are printed only when the print level is Debug (`--log-level debug`).
// Formatting is fmt's; "{0}" and "{}" both work. Tests capture lines with LogCapture.
#include <fmt/format.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace gb {

enum class LogLevel { Debug, Info, Warning, Error };

namespace log {

void Write(LogLevel level, std::string_view message);
// Whether a line at `level` goes anywhere (printed or observed): debug lines are not even
// formatted otherwise.
bool Wanted(LogLevel level);

template <class... Args>
void Debug(fmt::format_string<Args...> format, Args&&... args) {
  if (Wanted(LogLevel::Debug)) Write(LogLevel::Debug, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
  Write(LogLevel::Info, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void Warning(fmt::format_string<Args...> format, Args&&... args) {
  Write(LogLevel::Warning, fmt::format(format, std::forward<Args>(args)...));
}
template <class... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
  Write(LogLevel::Error, fmt::format(format, std::forward<Args>(args)...));
}

// Lines below this level are not printed (they still reach observers and the file).
void SetPrintLevel(LogLevel level);
// Quiet mode for tests and tools that print JSON on stdout: nothing is printed.
void SetPrinting(bool on);
// Also writes every line at `level` or above to `path` (its folder made), rotated: a new
// file each run and when it reaches max_bytes, the last `files` kept beside it (NAME.1.EXT,
// NAME.2.EXT, ...).
// False (and why) when the file cannot be made; the log then goes on without it.
bool OpenFile(const std::filesystem::path& path, LogLevel level, std::size_t max_bytes, std::size_t files,
              std::string* error = nullptr);
void CloseFile();
// Writes out what the file sink holds.
void Flush();

using Observer = std::function<void(LogLevel, std::string_view)>;
int AddObserver(Observer observer);
void RemoveObserver(int id);

}  // namespace log
}  // namespace gb
