// One window a profile: a second lock of the same profile's folder is refused while the
// first is held (in this process as from another), and taken once it is let go.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/client/ProfileLock.h"

namespace gb {
namespace {

namespace fs = std::filesystem;

TEST(ProfileLockTest, AProfileIsHeldByOneLockAtATime) {
  const fs::path dir = fs::temp_directory_path() / ("gb_lock_" + std::to_string(getpid()));
  const fs::path profile = dir / "profiles" / "window-2";
  ProfileLock first;
  ASSERT_TRUE(first.Take(profile)) << "the folder is made when missing";
  ProfileLock second;
  EXPECT_FALSE(second.Take(profile));
  EXPECT_FALSE(second.Held());
  EXPECT_TRUE(second.Take(dir)) << "another profile's folder is free";

  // Another process sees the profile taken, as a second window does.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ProfileLock other;
    _exit(other.Take(profile) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "held across processes";

  first.Release();
  EXPECT_TRUE(second.Take(profile)) << "free once let go (taking it lets go of the one held before)";
  ProfileLock third;
  EXPECT_TRUE(third.Take(dir)) << "the earlier lock was let go when the next was taken";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace gb
