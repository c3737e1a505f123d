#pragma once
// The game's account service behind custom authentication. Users live in SQLite (WAL,
// one transaction per change). The device token is the user's secret: only its salted
// BLAKE2b hash is stored, and it never reaches a log line.
//
// Request parameters: "user" (nickname), "pass" (token), "version", "platform", "mode".
// A known token gets its account back, an unknown one a new account (when the caller allows
// one); a version other than the server's is refused. The response is the user id
// (decimal text) and the values "gold", "gem", "exp", "level".
//
// A login with platform "probe" (the operator's health check) writes nothing: a known
// token is read, an unknown one gets a passing account that is never stored (user id "0").
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/NetValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace gb::server {

// The user id of the probe's passing login: no stored account has it (ids start at 1).
inline constexpr const char* kUnstoredUserId = "0";

struct AuthResult {
  bool ok = false;
  std::string userId;
  NetProperties data;
  std::string message;  // why it was refused
  bool created = false;
  bool refusedNewAccount = false;  // unknown token, and the caller allowed no new account
};

class AccountService {
 public:
  using Params = std::vector<std::pair<std::string, std::string>>;

  // Opens (or creates) the database at `path` (":memory:" for tests). Null and a logged
  // error when it cannot be opened.
  static std::unique_ptr<AccountService> Open(const std::string& path, std::string server_version);
  ~AccountService();
  AccountService(const AccountService&) = delete;
  AccountService& operator=(const AccountService&) = delete;

  AuthResult Authenticate(const Params& params, bool may_create = true);
  std::int64_t AccountCount();
  const std::string& Path() const { return path_; }

 private:
  AccountService(sqlite3* db, std::string path, std::string server_version);
  bool Prepare();
  bool LoadSalt();
  std::vector<std::uint8_t> HashToken(const std::string& token) const;
  bool Exec(const char* sql);
  static void Accept(AuthResult& r, std::int64_t id, const int (&values)[4]);
  AuthResult ProbeLogin(const std::vector<std::uint8_t>& hash);

  sqlite3* db_;
  std::string path_;
  std::string serverVersion_;
  std::vector<std::uint8_t> salt_;
  sqlite3_stmt* find_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* touch_ = nullptr;
  sqlite3_stmt* count_ = nullptr;
};

}  // namespace gb::server
