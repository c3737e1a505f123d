// What the SQLite store does to its file; the account rules both stores share are
// tested on both in tests/cluster.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "server/AccountService.h"
#include "support/LogCapture.h"

namespace gb::server {
namespace {

// The default version equals the one the tests open the store with.
AccountService::Params Request(const std::string& user, const std::string& token, const std::string& version = "1.10") {
  return {{"user", user}, {"pass", token}, {"version", version}, {"platform", "Linux"}, {"mode", "0"}};
}

class AccountServiceTest : public ::testing::Test {
 protected:
  AccountServiceTest() {
    // The test's name keeps the tests of one run off each other's files. A path can come up again
    // in a later run, so leftovers are removed before the test as well as after it.
    path = (std::filesystem::temp_directory_path() /
            ("gb_accounts_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db"))
               .string();
    Remove();
  }
  ~AccountServiceTest() override { Remove(); }
  void Remove() {
    // In WAL mode SQLite keeps two more files beside the database. Removing one that does not
    // exist is no error.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
  }
  std::string path;
};

TEST_F(AccountServiceTest, TokenIsStoredOnlyAsASaltedHashAndNeverLogged) {
  const std::string token = "secret-device-token-0123456789";
  test::LogCapture log;
  {
    auto accounts = AccountService::Open(path, "1.10");
    // Both logins use one token under different names. The row read below has to carry the second
    // name, and reading it at all shows that the table outlived the first.
    ASSERT_TRUE(accounts->Authenticate(Request("Quote'); DROP TABLE users; --", token)).ok);
    ASSERT_TRUE(accounts->Authenticate(Request("x", token)).ok);
  }
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
  // Nothing in the database files holds the token's bytes.
  for (const char* suffix : {"", "-wal"}) {
    // A file that is missing reads as an empty string and passes.
    std::ifstream in(path + suffix, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(token), std::string::npos) << suffix;
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT length(token_hash), nickname FROM users", -1, &s, nullptr);
  // Also catches a failed prepare: the statement is then null, and stepping it does not return a
  // row.
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  // The raw token has 30 characters, so storing it unhashed would fail here too.
  EXPECT_EQ(sqlite3_column_int(s, 0), 32);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), "x") << "the name is data, not SQL";
  // Comes after the text was compared, because finalizing frees it, and before the close, which
  // SQLite refuses while a statement is open.
  sqlite3_finalize(s);
  // WAL mode is recorded in the database file, so this separate connection sees what the store
  // set.
  sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &s, nullptr);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), "wal");
  sqlite3_finalize(s);
  sqlite3_close(db);
}

TEST_F(AccountServiceTest, TheDatabaseIsCreatedForItsOwnerOnly) {
  auto accounts = AccountService::Open(path, "1.10");
  ASSERT_TRUE(accounts->Authenticate(Request("Bob", "device-1")).ok);
  // The store is still open here, so its side files are checked too where they exist.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    if (!std::filesystem::exists(path + suffix)) continue;
    const auto perms = std::filesystem::status(path + suffix).permissions();
    // Masks out the owner's bits: 0600 leaves nothing, while 0644 would leave 0044 and fail.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none)
        << suffix;
  }
}

// The operator's health check logs in as platform "probe" every minute.
TEST_F(AccountServiceTest, AProbeLoginLeavesTheDatabaseAsItFoundIt) {
  auto accounts = AccountService::Open(path, "1.10");
  ASSERT_TRUE(accounts->Authenticate(Request("Bob", "device-1")).ok);
  auto probe = [](const std::string& token) {
    return AccountService::Params{{"user", "probe-a"}, {"pass", token}, {"version", "1.10"}, {"platform", "probe"}};
  };
  // Measured after Bob's login, so his account is part of the size to keep.
  const auto sizeBefore = std::filesystem::file_size(path);
  for (int i = 0; i < 5; ++i) {
    // Every round brings a new token, so a store that kept probe logins would end with six
    // accounts instead of one.
    AuthResult r = accounts->Authenticate(probe("random-" + std::to_string(i)));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_FALSE(r.created);
    // A probe gets the placeholder id 0, as no account stands behind it.
    EXPECT_EQ(r.userId, "0");
  }
  EXPECT_EQ(accounts->AccountCount(), 1);
  EXPECT_EQ(std::filesystem::file_size(path), sizeBefore);
  EXPECT_EQ(accounts->Authenticate(probe("")).ok, false) << "still a login: a token is required";
}

}  // namespace
}  // namespace gb::server
