#pragma once
// Whole-file reads and writes for the command-line tools, with every failure reported.
//   - Read takes regular files only (a device such as /dev/zero or a pipe never ends)
//     and refuses one larger than `max_bytes` before holding more than that in memory;
//   - Write reports a failure of any step, the last flush and close included, so a full
//     disk (or /dev/full) is an error and not a silent loss.
// Neither throws: an allocation failure is a failure like the others.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace gb {

struct FileBytes {
  FileBytes() = delete;

  // nullopt with `error` saying why (without the path: the caller names the file).
  static std::optional<std::string> Read(const std::string& path, std::size_t max_bytes, std::string& error);
  static bool Write(const std::string& path, std::string_view bytes, std::string& error);
};

}  // namespace gb
