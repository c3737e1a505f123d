/*
 * Checks the file-backed preference store against real files below the system's temporary folder.
 * The fixture gives each test its own path. Most tests write through one store, let it go out of
 * scope and open another on the same folder, so that what they read back has come from disk.
 * Others put a damaged, unreadable or hand-written preferences.json in place before the first
 * store opens, then look at the values, the files left behind and the warnings caught by the log
 * capture.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/Client.h"
#include "platform/prefs/FilePreferences.h"
#include "support/LogCapture.h"

namespace gb {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode, so comparisons see the exact bytes. A file that cannot be opened gives an
// empty string, not an error, so a missing file shows up as a failed comparison.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Restores an environment variable when it goes out of scope.
class EnvGuard {
 public:
  // Copies the old value, because the pointer from getenv may stop being valid once the variable
  // is set again. The name itself is kept as a bare pointer and has to outlive the guard, as a
  // string literal does.
  explicit EnvGuard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
  }
  ~EnvGuard() {
    // An empty optional means the variable was not set at all, which differs from set but empty,
    // so it is removed again instead of being set to "".
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class PreferencesTest : public ::testing::Test {
 protected:
  // The process id keeps parallel runs apart and the test name keeps tests within a run apart.
  // Only the parent is removed and nothing is created, so each test starts with no folder and
  // decides itself what stands there.
  PreferencesTest()
      : folder(fs::temp_directory_path() /
               ("gb-prefs-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()) /
               "gasbound") {
    fs::remove_all(folder.parent_path());
  }
  ~PreferencesTest() override { fs::remove_all(folder.parent_path()); }

  fs::path folder;
  test::LogCapture log;
};

TEST_F(PreferencesTest, ValuesSurviveANewStoreWithTheirTypes) {
  {
    FilePreferences prefs(folder);
    prefs.SetInt("ID", 42);
    // The quote and the line break have to be escaped in JSON, and the nickname below carries a
    // two-byte UTF-8 letter; all must come back byte for byte.
    prefs.SetString("Token", "t0k\"en\n");
    prefs.SetString("Nickname", "J\xC3\xBCrgen");
    prefs.SetFloat("Volume", 0.75f);
    // If 2.0 were written as a plain 2, it would come back as an integer, and GetFloat below would
    // return its default of -1.
    prefs.SetFloat("Whole", 2.0f);
    prefs.SetInt("Gone", 1);
    prefs.DeleteKey("Gone");
    EXPECT_TRUE(prefs.Save());
  }
  FilePreferences again(folder);
  EXPECT_EQ(again.GetInt("ID"), 42);
  EXPECT_EQ(again.GetString("Token"), "t0k\"en\n");
  EXPECT_EQ(again.GetString("Nickname"), "J\xC3\xBCrgen");
  EXPECT_FLOAT_EQ(again.GetFloat("Volume"), 0.75f);
  EXPECT_FLOAT_EQ(again.GetFloat("Whole", -1.0f), 2.0f) << "a whole float stays a float";
  EXPECT_FALSE(again.HasKey("Gone"));
  // Another type under the key, or no key: the default.
  EXPECT_EQ(again.GetInt("Token", -1), -1);
  EXPECT_EQ(again.GetString("ID", "none"), "none");
  EXPECT_EQ(again.GetInt("Missing", 7), 7);
}

TEST_F(PreferencesTest, ChangesAreSavedWhenTheStoreGoes) {
  { FilePreferences(folder).SetString("Nickname", "kept"); }
  // No Save was called: the temporary store above was destroyed at the end of its statement, and
  // that alone has to write the value. DeleteAll below relies on the same path.
  EXPECT_EQ(FilePreferences(folder).GetString("Nickname"), "kept");
  {
    FilePreferences prefs(folder);
    prefs.DeleteAll();
  }
  EXPECT_FALSE(FilePreferences(folder).HasKey("Nickname"));
}

TEST_F(PreferencesTest, TheStoreIsWrittenWholeAndPrivately) {
  FilePreferences prefs(folder);
  prefs.SetString("Token", "secret");
  ASSERT_TRUE(prefs.Save());
  struct stat info {};
  ASSERT_EQ(::stat(prefs.StoreFile().c_str(), &info), 0);
  // The mask drops the file type bits from st_mode and leaves the permissions: read and write for
  // the owner only, plus search on the folder.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "temporary file left";
  }
}

TEST_F(PreferencesTest, AnUnwritableFolderFailsTheSaveAndKeepsTheValues) {
  fs::create_directories(folder.parent_path());
  // A regular file at the folder's path makes creating the folder fail even for root, whom
  // permission bits would not stop.
  std::ofstream(folder) << "a file where the folder should be";
  FilePreferences prefs(folder);
  prefs.SetInt("ID", 5);
  EXPECT_FALSE(prefs.Save());
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "Preferences not saved"), 1);
  EXPECT_EQ(prefs.GetInt("ID"), 5);
  EXPECT_EQ(ReadFile(folder), "a file where the folder should be");
  EXPECT_EQ(prefs.DeviceUniqueIdentifier().size(), 32u) << "an id for this run even so";
}

TEST_F(PreferencesTest, ADamagedStoreIsKeptAsideAndTheStoreStartsEmpty) {
  fs::create_directories(folder);
  // The closing brace is missing, so this does not parse. The unnamed stream closes at the end of
  // the statement, which puts the text on disk before the store opens.
  std::ofstream(folder / "preferences.json") << "{\"ID\": 4";
  FilePreferences prefs(folder);
  EXPECT_FALSE(prefs.HasKey("ID"));
  EXPECT_EQ(ReadFile(folder / "preferences.json.bad"), "{\"ID\": 4");
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "damaged"), 1);
  prefs.SetInt("ID", 9);
  EXPECT_TRUE(prefs.Save());
  EXPECT_EQ(FilePreferences(folder).GetInt("ID"), 9);
}

TEST_F(PreferencesTest, EveryDamagedStoreIsKeptAsideUnderItsOwnName) {
  fs::create_directories(folder);
  std::ofstream(folder / "preferences.json") << "first damage";
  { FilePreferences prefs(folder); }
  // The first store has already moved its damaged file to .bad, so this one needs a new name,
  // .bad.2; reusing .bad would lose the earlier content.
  std::ofstream(folder / "preferences.json") << "second damage";
  { FilePreferences prefs(folder); }
  EXPECT_EQ(ReadFile(folder / "preferences.json.bad"), "first damage");
  EXPECT_EQ(ReadFile(folder / "preferences.json.bad.2"), "second damage");
}

TEST_F(PreferencesTest, AStoreThatCannotBeReadIsNeverOverwritten) {
  // A folder in the file's place stands for any store we may not read: it may hold the
  // account, so a save must not replace it.
  fs::create_directories(folder / "preferences.json");
  std::ofstream(folder / "preferences.json" / "keep") << "x";
  FilePreferences prefs(folder);
  prefs.SetString("Token", "abc");
  EXPECT_FALSE(prefs.Save());
  EXPECT_TRUE(fs::exists(folder / "preferences.json" / "keep"));
  EXPECT_EQ(prefs.GetString("Token"), "abc") << "the values of this run stay usable";
  EXPECT_GE(log.CountContaining(LogLevel::Warning, "cannot be read"), 1);
}

TEST_F(PreferencesTest, NumbersOutOfRangeAreDroppedNotConverted) {
  fs::create_directories(folder);
  // 1e300 is beyond the largest float, about 3.4e38, and 99999999999 is beyond the largest 32-bit
  // int, 2147483647. Each is dropped with its own warning, and the good neighbours still load.
  std::ofstream(folder / "preferences.json") << R"({"big": 1e300, "huge": 99999999999, "ok": 2.5, "ID": 7})";
  FilePreferences prefs(folder);
  EXPECT_FALSE(prefs.HasKey("big"));
  EXPECT_FALSE(prefs.HasKey("huge"));
  EXPECT_FLOAT_EQ(prefs.GetFloat("ok"), 2.5f);
  EXPECT_EQ(prefs.GetInt("ID"), 7);
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "out of range"), 2);
}

TEST_F(PreferencesTest, NumbersBeyondEveryIntAreDroppedWhateverTheirSign) {
  fs::create_directories(folder);
  // The first number is 2^64 - 1 and the second 2^32 - 1; squeezed into a signed 64-bit or 32-bit
  // integer, either would turn into -1 and seem to be in range. The other two are the exact limits
  // of int and have to survive.
  std::ofstream(folder / "preferences.json")
      << R"({"max": 18446744073709551615, "wrap": 4294967295, "top": 2147483647, "low": -2147483648})";
  FilePreferences prefs(folder);
  EXPECT_FALSE(prefs.HasKey("max")) << "read back as " << prefs.GetInt("max");
  EXPECT_FALSE(prefs.HasKey("wrap")) << "read back as " << prefs.GetInt("wrap");
  EXPECT_EQ(prefs.GetInt("top"), 2147483647);
  EXPECT_EQ(prefs.GetInt("low", 0), -2147483648);
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "out of range"), 2);
}

TEST_F(PreferencesTest, ValuesOfKindsTheStoreDoesNotTypeAreKeptOnSave) {
  fs::create_directories(folder);
  // The store has typed access for ints, floats and strings only. A boolean, a null, an array and
  // an object must pass through a load and save untouched.
  std::ofstream(folder / "preferences.json")
      << R"({"Sound": true, "Last": null, "Keys": [1, "a"], "Window": {"w": 800}, "ID": 7})";
  {
    FilePreferences prefs(folder);
    EXPECT_TRUE(prefs.HasKey("Sound"));
    EXPECT_EQ(prefs.GetInt("Sound", 5), 5) << "not typed: the default";
    EXPECT_EQ(prefs.GetString("Window", "none"), "none");
    prefs.SetInt("ID", 8);
    // Deleting works on untyped values too, which is why "Last" is absent from the expected
    // document below.
    prefs.DeleteKey("Last");
    ASSERT_TRUE(prefs.Save());
  }
  // Comparing parsed documents leaves key order and white space out of the test.
  const auto doc = nlohmann::json::parse(ReadFile(folder / "preferences.json"));
  EXPECT_EQ(doc, nlohmann::json::parse(R"({"Sound": true, "Keys": [1, "a"], "Window": {"w": 800}, "ID": 8})"));
  FilePreferences again(folder);
  again.SetString("Sound", "off");  // a typed value replaces the kept one
  ASSERT_TRUE(again.Save());
  EXPECT_EQ(nlohmann::json::parse(ReadFile(folder / "preferences.json"))["Sound"], "off");
}

TEST_F(PreferencesTest, DeviceIdIsMadeOnceAndKept) {
  std::string id;
  {
    FilePreferences prefs(folder);
    id = prefs.DeviceUniqueIdentifier();
    EXPECT_EQ(prefs.DeviceUniqueIdentifier(), id);
  }
  ASSERT_EQ(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(FilePreferences(folder).DeviceUniqueIdentifier(), id);
  {
    FilePreferences prefs(folder);
    prefs.DeleteAll();
  }
  EXPECT_EQ(FilePreferences(folder).DeviceUniqueIdentifier(), id) << "clearing the values keeps the install's id";
  // The second folder is a sibling under the same parent, so the fixture's clean-up removes it as
  // well.
  EXPECT_NE(FilePreferences(folder.parent_path() / "other").DeviceUniqueIdentifier(), id);
}

TEST_F(PreferencesTest, ADamagedDeviceIdIsReplaced) {
  fs::create_directories(folder);
  std::ofstream(folder / "device-id") << "not-an-id\n";
  FilePreferences prefs(folder);
  const std::string id = prefs.DeviceUniqueIdentifier();
  EXPECT_EQ(id.size(), 32u);
  // The file holds the new id and a line break, so the replacement was stored and not just used
  // for this run.
  EXPECT_EQ(ReadFile(folder / "device-id"), id + "\n");
}

TEST_F(PreferencesTest, DefaultFolderFollowsTheConfigHome) {
  EnvGuard xdg("XDG_CONFIG_HOME"), home("HOME");
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // An absolute XDG_CONFIG_HOME wins. A relative, unset or empty one is passed over for .config
  // under HOME, so "relative" with /home/u gives /home/u/.config/gasbound.
  for (const Case& c :
       {Case{"/cfg", "/home/u", "/cfg/gasbound"}, Case{"relative", "/home/u", "/home/u/.config/gasbound"},
        Case{nullptr, "/home/u", "/home/u/.config/gasbound"}, Case{"", "/home/v", "/home/v/.config/gasbound"}}) {
    // setenv needs a real string, so a null case is expressed by removing the variable.
    if (c.xdg != nullptr) {
      setenv("XDG_CONFIG_HOME", c.xdg, 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    setenv("HOME", c.home, 1);
    EXPECT_EQ(FilePreferences::DefaultFolder(), fs::path(c.expected)) << (c.xdg ? c.xdg : "(unset)");
  }
}

TEST_F(PreferencesTest, EachClientHasItsStore) {
  Client client;
  client.Install<Preferences>(std::make_unique<FilePreferences>(folder));
  Preferences::Of(client).SetString("Nickname", "a");
  EXPECT_EQ(&Preferences::Of(client), client.Find<Preferences>());
  EXPECT_EQ(Preferences::Of(client).GetString("Nickname"), "a");

  EnvGuard xdg("XDG_CONFIG_HOME");
  // The second client has no store installed and gets one in the default folder. Pointing that
  // folder into the test's own directory keeps the user's real preferences out of it.
  setenv("XDG_CONFIG_HOME", (folder.parent_path() / "xdg").c_str(), 1);
  Client plain;
  auto* store = dynamic_cast<FilePreferences*>(&Preferences::Of(plain));
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->Folder(), folder.parent_path() / "xdg" / "gasbound");
}

}  // namespace
}  // namespace gb
