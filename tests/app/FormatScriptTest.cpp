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

// Without files it formats what changed against main, committed or not, and nothing else.
TEST(FormatScriptTest, WithoutFilesOnlyTheChangesAgainstMainAreFormatted) {
  const fs::path repo = fs::temp_directory_path() / ("gb-format-repo-" + std::to_string(::getpid()));
  fs::remove_all(repo);
  fs::create_directories(repo / "scripts");
  fs::copy_file(fs::path(test::SourceDir()) / "scripts" / "format", repo / "scripts" / "format");
  fs::copy_file(fs::path(test::SourceDir()) / ".clang-format", repo / ".clang-format");
  const std::string messy = "int  a(){return 1;}\n";
  for (const char* name : {"old.cpp", "committed.cpp", "edited.h"}) std::ofstream(repo / name) << messy;
  const std::string git =
      "cd " + test::ShellQuote(repo.string()) + " && git -c user.name=t -c user.email=t@t -c init.defaultBranch=main ";
  ASSERT_EQ(test::RunShell(git + "init -q && " + git + "add -A && " + git + "commit -qm base && " + git +
                           "checkout -qb topic && echo '//' >> committed.cpp && " + git +
                           "commit -qam c && echo '//' >> edited.h")
                .exitCode,
            0);
  std::ofstream(repo / "new.cpp") << messy;
  const test::ShellResult r = test::RunShell("cd " + test::ShellQuote(repo.string()) + " && scripts/format");
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(Read(repo / "old.cpp"), messy) << "unchanged files are left alone";
  for (const char* name : {"committed.cpp", "edited.h", "new.cpp"}) {
    EXPECT_EQ(Read(repo / name).rfind("int a() { return 1; }\n", 0), 0u) << name << ":\n" << Read(repo / name);
  }
  fs::remove_all(repo);
}

}  // namespace
}  // namespace gb
