/*
 * Checks both ends of server identity against real files: the client's memory of which key belongs
 * to which address, and the server's own key file. The trust test goes through first contact, a
 * later run on the same profile, a refused change and an accepted one, each step building on what
 * the last one stored. The key file test creates a file, loads it again and then spoils it in two
 * ways. Both work in a folder of their own, removed before and after each test.
 */
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/net/session/ServerIdentity.h"
#include "platform/net/session/ServerTrust.h"
#include "platform/prefs/FilePreferences.h"

namespace gb::session {
namespace {

namespace fs = std::filesystem;

class ServerTrustTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    fs::remove_all(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder = fs::temp_directory_path() / ("gb_trust_" + std::to_string(::getpid()));
};

TEST_F(ServerTrustTest, TheFirstKeyIsKeptAChangedOneRefusedWithBothFingerprintsUnlessTrusted) {
  const auto first = ServerIdentity::Ephemeral(), second = ServerIdentity::Ephemeral();
  const std::string where = "play.example:7350";
  {
    // This scope ends the first profile before the same folder is opened again, so what the second
    // one knows must come from disk.
    FilePreferences profile(folder);
    ServerTrust trust(profile, false);
    const ServerTrust::Verdict v = trust.Check(where, first->Public());
    EXPECT_TRUE(v.trusted);
    EXPECT_TRUE(v.firstContact);
    EXPECT_TRUE(trust.Check(where, first->Public()).trusted);
    // Another address is another server.
    EXPECT_TRUE(trust.Check("other.example:7350", second->Public()).firstContact);
  }
  // Kept with the profile: a later run of the game still knows it.
  FilePreferences profile(folder);
  ServerTrust trust(profile, false);
  ASSERT_TRUE(trust.Known(where).has_value());
  const ServerTrust::Verdict refused = trust.Check(where, second->Public());
  EXPECT_FALSE(refused.trusted);
  // The refusal must give the player the address, both fingerprints and the option that accepts
  // the new key.
  for (const std::string& part : {where, first->Fingerprint(), second->Fingerprint(), std::string("--trust-new-key")}) {
    EXPECT_NE(refused.refusal.find(part), std::string::npos) << part << " not in: " << refused.refusal;
  }
  EXPECT_EQ(*trust.Known(where), first->Public()) << "a refused key is not kept";

  // Shares the profile with `trust`, which is why the replacement made here shows in trust.Known()
  // below.
  ServerTrust accepting(profile, true);
  const ServerTrust::Verdict replaced = accepting.Check(where, second->Public());
  EXPECT_TRUE(replaced.trusted);
  EXPECT_TRUE(replaced.replaced);
  EXPECT_EQ(*trust.Known(where), second->Public());
  EXPECT_FALSE(trust.Check(where, first->Public()).trusted) << "now the old key is the changed one";
}

TEST_F(ServerTrustTest, TheServerKeyFileIsMadeOnceOwnerOnlyAndOneOthersCanReadIsRefused) {
  // Neither folder exists yet, so creating the key has to create them too.
  const std::string path = (folder / "keys" / "gasbound-server.key").string();
  std::string error;
  auto made = ServerIdentity::LoadOrCreate(path, error);
  ASSERT_TRUE(made) << error;
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask leaves only the permission bits: read and write for the owner, nothing for group or
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto again = ServerIdentity::LoadOrCreate(path, error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->Public(), made->Public()) << "the key stays across starts";
  EXPECT_EQ(again->Fingerprint(), made->Fingerprint());

  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* says;
  };
  // The cases run in order on one file; the second starts by removing what the first left.
  const Case cases[] = {
      {"readable by others", [&] { fs::permissions(path, fs::perms::others_read, fs::perm_options::add); },
       "chmod 600"},
      {"not a key file",
       [&] {
         fs::remove(path);
         std::ofstream(path) << "hello\n";
         // Owner-only again, so that the contents and not the permissions cause the refusal.
         fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
       },
       "not a server key file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil();
    error.clear();
    EXPECT_FALSE(ServerIdentity::LoadOrCreate(path, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_NE(error.find(path), std::string::npos) << "the message names the file";
  }
}

}  // namespace
}  // namespace gb::session
