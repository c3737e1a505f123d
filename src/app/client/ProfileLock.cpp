/*
 * Holds a non-blocking exclusive flock on a file in the given folder, through a descriptor kept
 * open from a successful Take until Release.
 */
#include "app/client/ProfileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <system_error>

namespace gb {

ProfileLock::~ProfileLock() { Release(); }

bool ProfileLock::Take(const std::filesystem::path& folder) {
  Release();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path file = folder / "in-use.lock";
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // Without LOCK_NB this call would wait for the other holder to finish.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void ProfileLock::Release() {
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  // Lets a repeated Release, such as the destructor's, return early.
  fd_ = -1;
}

}  // namespace gb
