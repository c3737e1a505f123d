#pragma once
// Whole-file writes that never leave a half-written file behind: the bytes go to a
// temporary file in the same folder, are flushed to disk, and the temporary file is
// renamed over the target. A crash leaves either the old file or the new one.
#include <filesystem>
#include <string>
#include <string_view>

namespace gb {

struct AtomicFile {
  AtomicFile() = delete;

  // Creates missing folders (owner-only). The file is readable by its owner only: it may
  // hold the device's login token. False with `error` set when any step fails.
  static bool Write(const std::filesystem::path& path, std::string_view bytes, std::string& error);
};

}  // namespace gb
