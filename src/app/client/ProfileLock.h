#pragma once
// ProfileLock: a profile is played by one window at a time. Two windows on one profile
// would log one account in twice (the same device token); the lock, an advisory lock on a
// file in the profile's data folder, is held for the whole run and let go by the system
// when the process ends, however it ends.
//
//   ProfileLock lock;
//   if (!lock.Take(folder)) ...;   // another window plays this profile
#include <filesystem>

namespace gb {

class ProfileLock {
 public:
  ProfileLock() = default;
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

  // Takes the lock of the profile whose data lives in `folder` (made if missing), letting
  // go of one held before. False when another process holds it (or the file cannot be
  // made: then the profile is not safe to share either).
  bool Take(const std::filesystem::path& folder);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace gb
