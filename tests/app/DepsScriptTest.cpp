/*
 * Runs gb_install_deps from scripts/deps in a shell whose PATH begins with a folder of fake
 * package tools, so nothing is really installed. The fixture writes the fakes, Install steers them
 * through environment variables, and the fake apt-get leaves a call counter and a log in the same
 * folder for the tests to read back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/GasboundBinary.h"
#include "support/ShellCommand.h"

namespace gb {
namespace {

namespace fs = std::filesystem;

// scripts/deps with the package tools replaced: dpkg-query reports one package missing,
// and apt-get finds the lock held by the automatic updates for its first `locked` calls.
class DepsScriptTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side out of each other's counter and log.
  DepsScriptTest() : bin(fs::temp_directory_path() / ("gb-deps-" + std::to_string(::getpid()))) {
    fs::create_directories(bin);
    Tool("dpkg-query", "exit 1");
    // Runs its arguments as they are, so an apt-get started through it is again the fake one on
    // PATH.
    Tool("sudo", "exec \"$@\"");
    // The count starts at 0 without a calls file. With GB_FAKE_LOCKED=3, calls 0, 1 and 2 report
    // the lock and call 3 gets through. GB_FAKE_FAIL also exits with 100, so the code alone cannot
    // tell the two failures apart.
    Tool("apt-get",
         "n=$(cat \"$GB_FAKE_DIR/calls\" 2>/dev/null || echo 0); echo $((n + 1)) > \"$GB_FAKE_DIR/calls\"\n"
         "echo \"apt-get $*\" >> \"$GB_FAKE_DIR/log\"\n"
         "if [ \"$n\" -lt \"$GB_FAKE_LOCKED\" ]; then\n"
         "  echo 'E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 812 "
         "(unattended-upgr)'\n"
         "  exit 100\n"
         "fi\n"
         "[ -z \"$GB_FAKE_FAIL\" ] || { echo 'E: Unable to locate package cmake'; exit 100; }");
  }
  ~DepsScriptTest() override { fs::remove_all(bin); }

  void Tool(const std::string& name, const std::string& body) {
    std::ofstream(bin / name) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(bin / name, fs::perms::owner_all);
  }
  test::ShellResult Install(int locked, const std::string& extra = "") {
    const std::string deps = test::ShellQuote((fs::path(test::SourceDir()) / "scripts" / "deps").string());
    // The zero retry pause keeps the test quick. What extra holds must be NAME=value words,
    // because it stands before the bash command as part of its environment.
    return test::RunShell("PATH=" + test::ShellQuote(bin.string()) + ":$PATH GB_FAKE_DIR=" +
                          test::ShellQuote(bin.string()) + " GB_FAKE_LOCKED=" + std::to_string(locked) +
                          " GB_APT_RETRY_SECONDS=0 " + extra + " bash -c '. " + deps + " && gb_install_deps'");
  }
  // Without a calls file n stays 0, which means apt-get was not called.
  int Calls() {
    std::ifstream in(bin / "calls");
    int n = 0;
    in >> n;
    return n;
  }

  fs::path bin;
};

TEST_F(DepsScriptTest, WaitsForThePackageManagersLockInsteadOfFailing) {
  const test::ShellResult r = Install(3);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(Calls(), 5) << "three locked tries, then update and install";
  EXPECT_NE(r.output.find("Waiting for the package manager"), std::string::npos) << r.output;
  std::ifstream log(bin / "log");
  const std::string calls((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(calls.find("apt-get install -y -qq --no-install-recommends"), std::string::npos) << calls;
  EXPECT_NE(calls.find("DPkg::Lock::Timeout="), std::string::npos) << "apt itself waits for the dpkg lock";
}

TEST_F(DepsScriptTest, OtherFailuresAndALockThatStaysHeldStillFail) {
  const test::ShellResult failed = Install(0, "GB_FAKE_FAIL=1");
  EXPECT_NE(failed.exitCode, 0) << failed.output;
  EXPECT_EQ(Calls(), 1) << "a failure that is not a lock is not tried again";
  // Both installs share one folder, so the counter is cleared between them.
  fs::remove(bin / "calls");
  const test::ShellResult held = Install(1000000, "GB_APT_LOCK_WAIT=0");
  EXPECT_NE(held.exitCode, 0) << held.output;
  EXPECT_NE(held.output.find("stayed locked for 0 s"), std::string::npos) << held.output;
}

}  // namespace
}  // namespace gb
