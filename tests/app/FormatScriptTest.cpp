/*
 * Runs the real scripts/format on files in temporary folders, then compares exit codes and file
 * contents. The first test feeds text that must come through unchanged, the second a messy file
 * that --check reports and a plain run rewrites, and the third a throwaway git repository that
 * shows which files get picked. Folder names carry the process id, so test processes side by side
 * do not share files.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/GasboundBinary.h"
#include "support/ShellCommand.h"

namespace gb {
namespace {

namespace fs = std::filesystem;

std::string Format() { return test::ShellQuote((fs::path(test::SourceDir()) / "scripts" / "format").string()); }

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison.
std::string Read(const fs::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The configuration matches the code as it is written: the tree's switch tables put a
// short case label and its statement on one line, and its lines run to 120 columns.
TEST(FormatScriptTest, CodeAsWrittenConformsToTheConfiguration) {
  const fs::path dir = fs::temp_directory_path() / ("gb-format-tree-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "written.cpp";
  // The signature of Sum is 107 columns wide, so a limit of 100 would wrap it and fail the test.
  const std::string text =
      "const char* KindName(int kind) {\n"
      "  switch (kind) {\n"
      "    case 1: return \"hello\";\n"
      "    case 2: return \"create-room\";\n"
      "    default: return \"unknown\";\n"
      "  }\n"
      "}\n"
      "\n"
      "int Sum(int first_value, int second_value, int third_value, int fourth_value, int fifth_value, int sixth) {\n"
      "  return first_value + second_value + third_value + fourth_value + fifth_value + sixth;\n"
      "}\n";
  // The temporary stream is destroyed at the end of the statement, which writes out and closes the
  // file before the script reads it.
  std::ofstream(file) << text;
  const test::ShellResult r = test::RunShell(Format() + " --check " + test::ShellQuote(file.string()));
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(Read(file), text);
  fs::remove_all(dir);
}

TEST(FormatScriptTest, FormatsTheGivenFilesAndChecksWithoutChanging) {
  const fs::path dir = fs::temp_directory_path() / ("gb-format-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "messy.cpp";
  std::ofstream(file) << "int  Kind(int k){switch(k){case 1: return 2;\ndefault: return 0;}}\n";
  const test::ShellResult check = test::RunShell(Format() + " --check " + test::ShellQuote(file.string()));
  EXPECT_EQ(check.exitCode, 1) << check.output;
  EXPECT_NE(check.output.find("messy.cpp"), std::string::npos) << check.output;
  EXPECT_EQ(Read(file), "int  Kind(int k){switch(k){case 1: return 2;\ndefault: return 0;}}\n")
      << "--check changes nothing";
  const test::ShellResult apply = test::RunShell(Format() + " " + test::ShellQuote(file.string()));
  EXPECT_EQ(apply.exitCode, 0) << apply.output;
  EXPECT_EQ(Read(file),
            "int Kind(int k) {\n"
            "  switch (k) {\n"
            "    case 1: return 2;\n"
            "    default: return 0;\n"
            "  }\n"
            "}\n");
  fs::remove_all(dir);
}

// --changed formats what changed against main, committed or not, and nothing else; without
// paths the whole of the C++ folders is covered, and nothing outside them.
TEST(FormatScriptTest, ChangedFilesOnlyOrTheWholeTree) {
  const fs::path repo = fs::temp_directory_path() / ("gb-format-repo-" + std::to_string(::getpid()));
  // A folder left by an interrupted run with the same process id would bring its old git history
  // into this one.
  fs::remove_all(repo);
  for (const char* folder : {"scripts", "src", "tests", "server", "assets"}) fs::create_directories(repo / folder);
  fs::copy_file(fs::path(test::SourceDir()) / "scripts" / "format", repo / "scripts" / "format");
  fs::copy_file(fs::path(test::SourceDir()) / ".clang-format", repo / ".clang-format");
  const std::string messy = "int  a(){return 1;}\n";
  // Each file plays one part: old.cpp stays as it is on main, committed.cpp changes in a commit on
  // topic, and edited.h changes only in the working tree. The file outside.cpp is just as messy
  // but lies in a folder the script must not touch. A fifth, server/new.cpp, is written later and
  // never added to git.
  for (const char* name : {"src/old.cpp", "src/committed.cpp", "tests/edited.h", "assets/outside.cpp"}) {
    std::ofstream(repo / name) << messy;
  }
  const std::string in_repo = "cd " + test::ShellQuote(repo.string()) + " && ";
  // Identity and default branch are given on each call, so the machine's own git settings do not
  // matter. The first branch has to be called main, because --changed compares against that name.
  const std::string git = in_repo + "git -c user.name=t -c user.email=t@t -c init.defaultBranch=main ";
  // The line for edited.h is appended after the commit, so it stays uncommitted. A failed git step
  // ends the test here, since the checks below rest on this history.
  ASSERT_EQ(test::RunShell(git + "init -q && " + git + "add -A && " + git + "commit -qm base && " + git +
                           "checkout -qb topic && echo '//' >> src/committed.cpp && " + git +
                           "commit -qam c && echo '//' >> tests/edited.h")
                .exitCode,
            0);
  std::ofstream(repo / "server" / "new.cpp") << messy;

  const test::ShellResult changed = test::RunShell(in_repo + "scripts/format --changed");
  EXPECT_EQ(changed.exitCode, 0) << changed.output;
  EXPECT_EQ(Read(repo / "src" / "old.cpp"), messy) << "unchanged files are left alone";
  for (const char* name : {"src/committed.cpp", "tests/edited.h", "server/new.cpp"}) {
    // Only the start is compared, because committed.cpp and edited.h also carry the appended
    // comment line.
    EXPECT_EQ(Read(repo / name).rfind("int a() { return 1; }\n", 0), 0u) << name << ":\n" << Read(repo / name);
  }

  const test::ShellResult tree = test::RunShell(in_repo + "scripts/format --check");
  EXPECT_EQ(tree.exitCode, 1) << tree.output;
  // The whole output is compared, so a single extra path or message fails the test.
  EXPECT_EQ(tree.output, "src/old.cpp\n") << "only the unformatted file, and nothing outside the C++ folders";
  // Code 0 needs both halves: the formatting succeeded, and the check after it found nothing left
  // to change.
  const test::ShellResult apply = test::RunShell(in_repo + "scripts/format && scripts/format --check");
  EXPECT_EQ(apply.exitCode, 0) << apply.output;
  EXPECT_EQ(Read(repo / "assets" / "outside.cpp"), messy);
  fs::remove_all(repo);
}

}  // namespace
}  // namespace gb
