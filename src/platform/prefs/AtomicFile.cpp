/*
 * Replaces a file through POSIX calls whose order matters: write everything, fsync, close, rename,
 * then fsync the folder. A non-empty error after the close stops the rename, and the temporary
 * file is then removed.
 */
#include "platform/prefs/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gb {
namespace {

// Reads errno, so call it right after the failed system call.
std::string Failure(const char* what, const std::filesystem::path& path) {
  return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // write may take only part of the bytes, so the loop sends the rest. A signal causes a retry;
    // a result of zero counts as failure, which keeps the loop from spinning.
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool AtomicFile::Write(const std::filesystem::path& path, std::string_view bytes, std::string& error) {
  namespace fs = std::filesystem;
  error.clear();
  // A bare file name has an empty parent path, which stands for the current folder.
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) {
      error = "cannot create " + folder.string() + ": " + ec.message();
      return false;
    }
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  fs::path temp = path;
  // The process id keeps two processes saving the same file out of each other's temporary file.
  temp += ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = Failure("cannot create", temp);
    return false;
  }
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  if (!written) error = Failure("cannot write", temp);
  // A close failure is reported only if the write succeeded, so the first error is the one kept.
  if (::close(fd) != 0 && written) error = Failure("cannot write", temp);
  if (!error.empty() || ::rename(temp.c_str(), path.c_str()) != 0) {
    if (error.empty()) error = Failure("cannot replace", path);
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace gb
