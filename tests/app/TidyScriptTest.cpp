/*
 * Runs the repository's scripts/tidy on a throwaway git checkout and checks which sources it
 * reads, what it reports and how it exits. The fixture builds the checkout and commits clean
 * sources; each test then plants a use of a moved-from string, with or without a commit, and runs
 * the script through the shell. Findings are expected to give exit code 1 and name file and line.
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

// A small checkout of its own: the repository's scripts/tidy and .clang-tidy, two sources
// under src/ and one under tests/, a compile database naming them, and a git history
// whose main holds the clean sources.
class TidyScriptTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side out of each other's folder. Tests
  // within one process reuse the same path, so it is emptied before and after each.
  TidyScriptTest() : top(fs::temp_directory_path() / ("gb-tidy-" + std::to_string(::getpid()))) {
    fs::remove_all(top);
    fs::create_directories(top / "scripts");
    fs::create_directories(top / "src" / "lib");
    fs::create_directories(top / "tests");
    fs::create_directories(top / "build");
    const fs::path source(test::SourceDir());
    fs::copy_file(source / "scripts" / "tidy", top / "scripts" / "tidy");
    fs::copy_file(source / ".clang-tidy", top / ".clang-tidy");
    Write("src/lib/Holder.h", "#pragma once\n#include <string>\nstd::string Hold(const std::string& text);\n");
    Write("src/lib/Holder.cpp",
          "#include \"lib/Holder.h\"\nstd::string Hold(const std::string& text) { return text; }\n");
    Write("src/lib/Other.cpp", "int Other(int value) { return value + 1; }\n");
    Write("tests/Outside.cpp", "int Outside(int value) { return value; }\n");
    std::ofstream db(top / "build" / "compile_commands.json");
    db << "[\n";
    const char* files[] = {"src/lib/Holder.cpp", "src/lib/Other.cpp", "tests/Outside.cpp"};
    for (const char* f : files) {
      // JSON allows no comma after the last element, so the entry for files[2] ends with a bare
      // newline.
      db << "{\n  \"directory\": \"" << top.string() << "\",\n  \"command\": \"c++ -std=c++20 -I"
         << (top / "src").string() << " -c " << f << "\",\n  \"file\": \"" << (top / f).string() << "\"\n}"
         << (f == files[2] ? "\n" : ",\n");
    }
    db << "]\n";
    // The branch name and the identity are given on the command line, so the commit does not
    // depend on the git settings of the machine.
    Git("init -q -b main . && git add -A && git -c user.name=t -c user.email=t@t commit -q -m base");
  }
  ~TidyScriptTest() override { fs::remove_all(top); }

  // The temporary stream closes at the end of the statement, so the text is on disk before git or
  // the script reads it. An existing file is replaced.
  void Write(const std::string& path, const std::string& text) { std::ofstream(top / path) << text; }
  // A failed ASSERT_EQ returns from this helper only; the calling test goes on.
  void Git(const std::string& args) { ASSERT_EQ(test::RunShell("cd " + Top() + " && git " + args).exitCode, 0); }
  std::string Top() const { return test::ShellQuote(top.string()); }
  test::ShellResult Tidy(const std::string& args) {
    return test::RunShell("cd " + Top() + " && scripts/tidy --build build -j 2 " + args);
  }

  fs::path top;
};

// A read after std::move: the kind of fault the chosen checks exist for.
const char* kMovedFrom =
    "#include <string>\n#include <utility>\n"
    "std::string Twice(std::string text) {\n  std::string kept = std::move(text);\n  return kept + text;\n}\n";

TEST_F(TidyScriptTest, AFindingInAChangedSourceFailsTheRunAndIsNamed) {
  const test::ShellResult clean = Tidy("--all");
  EXPECT_EQ(clean.exitCode, 0) << clean.output;
  EXPECT_NE(clean.output.find("no findings"), std::string::npos) << clean.output;

  Git("checkout -q -b work");
  Write("src/lib/Other.cpp", kMovedFrom);
  const test::ShellResult changed = Tidy("--changed");
  EXPECT_EQ(changed.exitCode, 1) << changed.output;
  EXPECT_NE(changed.output.find("Other.cpp:5"), std::string::npos) << changed.output;
  EXPECT_NE(changed.output.find("bugprone-use-after-move"), std::string::npos) << changed.output;
  EXPECT_NE(changed.output.find("1 files"), std::string::npos) << "the unchanged source is not read\n"
                                                               << changed.output;
}

TEST_F(TidyScriptTest, AChangedHeaderIsCheckedThroughTheSourceThatPairsWithIt) {
  Git("checkout -q -b work");
  Write("src/lib/Holder.h",
        "#pragma once\n#include <string>\n#include <utility>\nstd::string Hold(const std::string& text);\n"
        "inline std::string Twice(std::string text) {\n  std::string kept = std::move(text);\n  return kept + "
        "text;\n}\n");
  const test::ShellResult r = Tidy("--changed");
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("Holder.h:7"), std::string::npos) << r.output;
}

TEST_F(TidyScriptTest, OnMainTheLastCommitIsCheckedAndCodeOutsideSrcIsNot) {
  // Both files get the same fault and both are in the compile database, so only their folder can
  // explain why one is reported and the other is not.
  Write("src/lib/Other.cpp", kMovedFrom);
  Write("tests/Outside.cpp", kMovedFrom);
  Git("add -A && git -c user.name=t -c user.email=t@t commit -q -m change");
  const test::ShellResult r = Tidy("");
  EXPECT_EQ(r.exitCode, 1) << r.output;
  EXPECT_NE(r.output.find("Other.cpp:5"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Outside.cpp"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace gb
