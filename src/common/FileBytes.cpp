#include "common/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include <fmt/format.h>

namespace gb {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string Describe(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return "is a folder, not a file";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "is a device, not a file";
  if (S_ISFIFO(st.st_mode)) return "is a pipe, not a file";
  if (S_ISSOCK(st.st_mode)) return "is a socket, not a file";
  return "is not a regular file";
}

std::string TooLarge(std::size_t max_bytes) {
  return fmt::format("is larger than {} bytes, more than this tool reads", max_bytes);
}

}  // namespace

std::optional<std::string> FileBytes::Read(const std::string& path, std::size_t max_bytes, std::string& error) {
  try {
    // Opened without waiting: opening a pipe nobody writes to would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    File file(fd >= 0 ? ::fdopen(fd, "rb") : nullptr);
    if (!file) {
      error = std::strerror(errno);
      if (fd >= 0) ::close(fd);
      return std::nullopt;
    }
    struct stat st {};
    if (::fstat(::fileno(file.get()), &st) != 0) {
      error = std::strerror(errno);
      return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
      error = Describe(st);
      return std::nullopt;
    }
    if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
      error = TooLarge(max_bytes);
      return std::nullopt;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The size is only a hint (files under /proc say 0, a file may grow while read):
    // read in pieces and stop one byte past the limit.
    std::string bytes;
    char piece[64 * 1024];
    for (;;) {
      const std::size_t n = std::fread(piece, 1, sizeof piece, file.get());
      if (bytes.size() + n > max_bytes) {
        error = TooLarge(max_bytes);
        return std::nullopt;
      }
      bytes.append(piece, n);
      if (n < sizeof piece) break;
    }
    if (std::ferror(file.get()) != 0) {
      error = "read error";
      return std::nullopt;
    }
    return bytes;
  } catch (const std::bad_alloc&) {
    error = "not enough memory to read it";
    return std::nullopt;
  }
}

bool FileBytes::Write(const std::string& path, std::string_view bytes, std::string& error) {
  std::FILE* raw = std::fopen(path.c_str(), "wb");
  if (raw == nullptr) {
    error = std::strerror(errno);
    return false;
  }
  File file(raw);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), raw) == bytes.size() && std::fflush(raw) == 0;
  const int write_errno = errno;
  // Closing may report the failure of a write the C library still held.
  const bool closed = std::fclose(file.release()) == 0;
  if (written && closed) return true;
  error = std::strerror(written ? errno : write_errno);
  return false;
}

}  // namespace gb
