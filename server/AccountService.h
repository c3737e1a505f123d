#pragma once
// The game's account service behind custom authentication: one interface, two stores
// (SqliteAccountStore, a file beside one server; PostgresAccountStore, shared by the
// servers of a cluster), which behave alike. The device token is the user's secret: only
// its salted BLAKE2b hash is stored, and it never reaches a log line.
//
// Request parameters: "user" (nickname), "pass" (token), "version", "platform", "mode".
// A known token gets its account back, an unknown one a new account (when the caller allows
// one); a version other than the server's is refused. The response is the user id
// (decimal text) and the values "gold", "gem", "exp", "level".
//
// A login with platform "probe" (the operator's health check) writes nothing: a known
// token is read, an unknown one gets a passing account that is never stored (user id "0").
//
// Both stores keep a schema version: a database made by a newer build is refused with a
// message that says so, never written to.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/NetValue.h"

namespace gb::server {

// The user id of the probe's passing login: no stored account has it (ids start at 1).
inline constexpr const char* kUnstoredUserId = "0";
// The layout of the account (and directory) tables this build reads and writes.
inline constexpr int kSchemaVersion = 1;

struct AuthResult {
  bool ok = false;
  std::string userId;
  NetProperties data;
  std::string message;  // why it was refused
  bool created = false;
  bool refusedNewAccount = false;  // unknown token, and the caller allowed no new account
  bool probe = false;              // the operator's health check (platform "probe")
};

// One stored account's values as the game sees them.
struct StoredAccount {
  std::int64_t id = 0;
  int gold = 0, gem = 0, exp = 0, level = 0;
};

class AccountService {
 public:
  using Params = std::vector<std::pair<std::string, std::string>>;

  // Opens (or creates) the store: a PostgreSQL connection URI (postgresql://...) or a
  // SQLite path (":memory:" for tests). Null and a logged error when it cannot be opened
  // or its schema is newer than this build's.
  static std::unique_ptr<AccountService> Open(const std::string& target, std::string server_version);
  virtual ~AccountService();
  AccountService(const AccountService&) = delete;
  AccountService& operator=(const AccountService&) = delete;

  AuthResult Authenticate(const Params& params, bool may_create = true);
  virtual std::int64_t AccountCount() = 0;
  // Where the accounts live, for log lines (a URI without its password).
  const std::string& Path() const { return where_; }

 protected:
  AccountService(std::string where, std::string server_version);
  enum class Outcome { Found, Created, Unknown, Error };
  // Finds the account of a token hash and records the login (nickname, platform, time),
  // or makes a new one with the start values when `may_create`; one transaction.
  virtual Outcome Login(const std::vector<std::uint8_t>& hash, const std::string& nickname, const std::string& platform,
                        bool may_create, StoredAccount& account) = 0;
  // Reads only.
  virtual Outcome Find(const std::vector<std::uint8_t>& hash, StoredAccount& account) = 0;
  void SetSalt(std::vector<std::uint8_t> salt) { salt_ = std::move(salt); }

  static constexpr int kStartGold = 100;
  static constexpr int kStartGem = 0;
  static constexpr int kStartExp = 0;
  static constexpr int kStartLevel = 1;
  static std::int64_t NowSeconds();

 private:
  std::vector<std::uint8_t> HashToken(const std::string& token) const;
  static void Accept(AuthResult& r, const StoredAccount& a);

  std::string where_;
  std::string serverVersion_;
  std::vector<std::uint8_t> salt_;
};

}  // namespace gb::server
