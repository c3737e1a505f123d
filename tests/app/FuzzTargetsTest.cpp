// fuzz/run builds each target from the sources and flags its "// sources:" and
// "// flags:" lines name. A line the formatter folded into another (a flag read as a
// source, a source lost on an unmarked line) only shows when clang builds the target, far
// from the change that broke it; this catches it with the other tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/GasboundBinary.h"

namespace gb {
namespace {

namespace fs = std::filesystem;

TEST(FuzzTargetsTest, EveryTargetNamesExistingSourcesAndFlagsOnItsOwnLines) {
  const fs::path root = test::SourceDir();
  int targets = 0;
  for (const auto& entry : fs::directory_iterator(root / "fuzz")) {
    const std::string name = entry.path().filename().string();
    if (name.size() < 9 || name.substr(name.size() - 9) != "_fuzz.cpp") continue;
    ++targets;
    std::ifstream in(entry.path());
    bool previousWasList = false;
    for (std::string line; std::getline(in, line);) {
      const bool sources = line.rfind("// sources:", 0) == 0;
      const bool flags = line.rfind("// flags:", 0) == 0;
      // A comment line right after a list that is not itself a list is a list's folded tail.
      if (previousWasList && !sources && !flags && line.rfind("//", 0) == 0) {
        ADD_FAILURE() << name << ": a list continues on an unmarked line: " << line;
      }
      previousWasList = sources || flags;
      if (!previousWasList) continue;
      std::istringstream words(line.substr(line.find(':') + 1));
      for (std::string word; words >> word;) {
        if (sources) {
          EXPECT_TRUE(fs::is_regular_file(root / word)) << name << ": no source " << word;
        } else {
          EXPECT_EQ(word[0], '-') << name << ": not a flag: " << word;
        }
      }
    }
  }
  EXPECT_GE(targets, 3);
}

}  // namespace
}  // namespace gb
