// The account rules, run against both stores: what a player gets must not depend on
// whether the server keeps its accounts in SQLite or in a cluster's PostgreSQL.
#include <gtest/gtest.h>

#include <thread>

#include "cluster/StoreFixture.h"
#include "support/LogCapture.h"

namespace gb::test {
namespace {

using server::AccountService;
using server::AuthResult;

// Builds the parameters of one login. The default version equals the "1.10" that
// StoreFixture::Open gives the service, so a login is refused for its version only when a test
// passes another one. The platform "probe" makes it a read-only login.
AccountService::Params Request(const std::string& user, const std::string& token, const std::string& version = "1.10",
                               const std::string& platform = "Linux") {
  return {{"user", user}, {"pass", token}, {"version", version}, {"platform", platform}, {"mode", "0"}};
}

using AccountStoreTest = StoreFixture;

// The inner scope destroys the first service, so the second login can find the account only in the
// database, not in memory left over from the first.
TEST_P(AccountStoreTest, AKnownTokenGetsItsAccountBackAcrossReopensAndAnUnknownOneANewAccount) {
  std::string first;
  {
    auto accounts = Open();
    ASSERT_TRUE(accounts);
    AuthResult r = accounts->Authenticate(Request("Bob", "device-1"));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(r.created);
    first = r.userId;
    // The round trip through a number fails on leading zeros or trailing text: "007" would come
    // back as "7". The id also has to be plain digits because the queries below paste it into SQL
    // unquoted.
    EXPECT_EQ(std::to_string(std::stoll(first)), first) << "decimal text";
    // A new account's starting values. std::get also pins the stored type, since it throws if a
    // value is held as anything but a 32-bit integer.
    const std::pair<const char*, int> start[] = {{"gold", 100}, {"gem", 0}, {"exp", 0}, {"level", 1}};
    for (const auto& [key, value] : start) EXPECT_EQ(std::get<std::int32_t>(r.data.at(key)), value) << key;
    AuthResult other = accounts->Authenticate(Request("Eve", "device-2"));
    ASSERT_TRUE(other.ok);
    EXPECT_NE(other.userId, first);
  }
  auto reopened = Open();
  ASSERT_TRUE(reopened);
  AuthResult again = reopened->Authenticate(Request("Bobby", "device-1"));
  ASSERT_TRUE(again.ok);
  EXPECT_FALSE(again.created);
  EXPECT_EQ(again.userId, first) << "same token, same account, whatever the nickname";
  EXPECT_EQ(reopened->AccountCount(), 2);
  EXPECT_EQ(Sql("SELECT nickname FROM users WHERE id = " + first), "Bobby");
  // The login that creates the account counts as the first, the one after the reopen as the
  // second.
  EXPECT_EQ(Sql("SELECT logins FROM users WHERE id = " + first), "2");
}

TEST_P(AccountStoreTest, RefusesWithAClearMessageAndStoresNothing) {
  auto accounts = Open();
  ASSERT_TRUE(accounts);
  struct Case {
    AccountService::Params params;
    const char* fragment;
  };
  // Each case breaks one rule and expects a message of its own. The second leaves the version out
  // altogether, which the message shows as "(none)".
  const Case cases[] = {
      {Request("Bob", "t", "1.09"), "1.09 is not supported; this server runs 1.10"},
      {{{"user", "Bob"}, {"pass", "t"}}, "(none) is not supported"},
      {Request("Bob", ""), "Missing device token"},
      {Request("", "t"), "Missing user name"},
  };
  for (const Case& c : cases) {
    AuthResult r = accounts->Authenticate(c.params);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find(c.fragment), std::string::npos) << r.message;
  }
  // Counted once after all the refusals: a single row left behind by one of them would show here.
  EXPECT_EQ(accounts->AccountCount(), 0);
}

// The token is the device's secret and the nickname is whatever the player typed.
TEST_P(AccountStoreTest, TheTokenIsStoredOnlyAsASaltedHashAndNamesAreDataNotSql) {
  const std::string token = "secret-device-token-0123456789";
  // Set up before the store opens, so that lines logged while opening are searched for the token
  // as well.
  LogCapture log;
  auto accounts = Open();
  ASSERT_TRUE(accounts);
  // Pasted into a statement, this name would close its string literal and drop the table, and the
  // queries on users below would fail. The next login uses the same token, so it renames this
  // account to "x" instead of adding one.
  ASSERT_TRUE(accounts->Authenticate(Request("Quote'); DROP TABLE users; --", token)).ok);
  ASSERT_TRUE(accounts->Authenticate(Request("x", token)).ok);
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(token), std::string::npos) << line.text;
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM users"), "1");
  // The token has 30 characters, so a stored value of length 32 cannot be the token itself.
  EXPECT_EQ(Sql("SELECT length(token_hash) FROM users"), "32");
  EXPECT_EQ(Sql("SELECT nickname FROM users"), "x");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM users WHERE nickname LIKE '%DROP TABLE%'"), "0") << "renamed at the 2nd login";
}

// A probe with an unknown token succeeds with user id "0" and creates nothing; one with a known
// token gets the real id, but neither the login count nor the nickname changes.
TEST_P(AccountStoreTest, AProbeLoginReadsButNeverWrites) {
  auto accounts = Open();
  ASSERT_TRUE(accounts);
  const AuthResult bob = accounts->Authenticate(Request("Bob", "device-1"));
  ASSERT_TRUE(bob.ok);
  for (int i = 0; i < 3; ++i) {
    AuthResult r = accounts->Authenticate(Request("probe-a", "random-" + std::to_string(i), "1.10", "probe"));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_FALSE(r.created);
    EXPECT_EQ(r.userId, "0");
  }
  AuthResult known = accounts->Authenticate(Request("probe-b", "device-1", "1.10", "probe"));
  EXPECT_EQ(known.userId, bob.userId) << "a known token is read";
  EXPECT_EQ(accounts->AccountCount(), 1);
  EXPECT_EQ(Sql("SELECT logins FROM users"), "1");
  EXPECT_EQ(Sql("SELECT nickname FROM users"), "Bob");
  EXPECT_FALSE(accounts->Authenticate(Request("probe-c", "", "1.10", "probe")).ok) << "a token is still required";
}

// Passing false forbids creating an account. refusedNewAccount is what lets a caller tell this
// refusal from the others.
TEST_P(AccountStoreTest, NoNewAccountWhenTheCallerAllowsNoneButKnownOnesStillLogIn) {
  auto accounts = Open();
  ASSERT_TRUE(accounts->Authenticate(Request("Bob", "device-1")).ok);
  AuthResult refused = accounts->Authenticate(Request("Eve", "device-2"), false);
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.refusedNewAccount);
  EXPECT_TRUE(accounts->Authenticate(Request("Bob", "device-1"), false).ok);
  EXPECT_EQ(accounts->AccountCount(), 1);
}

// Two servers on one database: a device known at one is known at the other, and two first
// logins of one device at once make one account.
TEST_P(AccountStoreTest, TwoServersOnOneDatabaseShareAccountsAndRaceToOneAccount) {
  auto a = Open();
  auto b = Open();
  ASSERT_TRUE(a && b);
  const AuthResult atA = a->Authenticate(Request("Bob", "device-1"));
  const AuthResult atB = b->Authenticate(Request("Bob", "device-1"));
  ASSERT_TRUE(atA.ok && atB.ok);
  EXPECT_EQ(atA.userId, atB.userId);
  EXPECT_FALSE(atB.created);
  // Each round takes a new token, so both threads are making a first login, and ten rounds give
  // the race several chances to interleave differently.
  for (int round = 0; round < 10; ++round) {
    const std::string token = "racer-" + std::to_string(round);
    // Each result is written by one thread and read only after both joins, so no lock is needed.
    AuthResult ra, rb;
    std::thread ta([&] { ra = a->Authenticate(Request("A", token)); });
    std::thread tb([&] { rb = b->Authenticate(Request("B", token)); });
    ta.join();
    tb.join();
    ASSERT_TRUE(ra.ok) << ra.message;
    ASSERT_TRUE(rb.ok) << rb.message;
    EXPECT_EQ(ra.userId, rb.userId) << round;
    EXPECT_NE(ra.created, rb.created) << "exactly one of them made it, round " << round;
  }
  // Bob's account plus one for each of the ten racing tokens.
  EXPECT_EQ(a->AccountCount(), 11);
}

TEST_P(AccountStoreTest, ADatabaseOfANewerSchemaIsRefusedAndLeftAlone) {
  {
    auto accounts = Open();
    ASSERT_TRUE(accounts);
    ASSERT_TRUE(accounts->Authenticate(Request("Bob", "device-1")).ok);
  }
  EXPECT_EQ(Sql("SELECT MAX(version) FROM schema_version"), std::to_string(server::kSchemaVersion));
  // The version in force is the highest row, so adding one row above it is enough to make the
  // database look newer.
  Sql("INSERT INTO schema_version (version) VALUES (" + std::to_string(server::kSchemaVersion + 1) + ")");
  LogCapture log;
  EXPECT_EQ(Open(), nullptr);
  bool said = false;
  for (const auto& line : log.Lines()) said |= line.text.find("newer than this build") != std::string::npos;
  EXPECT_TRUE(said) << "the refusal says why";
  // Bob's row must survive the refused open.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM users"), "1");
}

// Runs each test above once per store, with StoreName supplying the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(BothStores, AccountStoreTest, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         StoreName);

}  // namespace
}  // namespace gb::test
