/*
 * Logs players in by device token against a SQLite database. Opening creates the file, the tables,
 * the salt and four prepared statements, in that order, and the service exists only if each step
 * succeeds. A login checks its parameters, hashes the token with the salt, then finds and updates
 * or inserts the matching row inside one transaction; a probe login takes a path that only reads.
 * The connection and its statements are shared by the methods and opened without SQLite's mutex,
 * so one thread at a time may use a service.
 */
#include "server/AccountService.h"

#include <sodium.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "common/Log.h"

namespace gb::server {
namespace {

// The salt is used as the BLAKE2b key, hence the key size. A stored salt of another length is not
// accepted by LoadSalt.
constexpr std::size_t kSaltBytes = crypto_generichash_KEYBYTES;
constexpr std::size_t kHashBytes = crypto_generichash_BYTES;
// New accounts start here; the game only shows them.
constexpr int kStartGold = 100;
constexpr int kStartGem = 0;
constexpr int kStartExp = 0;
constexpr int kStartLevel = 1;
constexpr const char* kProbePlatform = "probe";

// Returns the first match, as a pointer into params that lives no longer than they do. Null means
// the key is absent, which differs from a present but empty value.
const std::string* Param(const AccountService::Params& params, const char* key) {
  for (const auto& [k, v] : params) {
    if (k == key) return &v;
  }
  return nullptr;
}

// Wall-clock time, because the stored timestamps must keep their meaning across restarts; a steady
// clock would not.
std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Runs one statement to completion inside a transaction, rolled back on failure.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) {
    // IMMEDIATE takes the write lock at the start, so no other connection can write between the
    // lookup of a token and the insert that depends on it. A lock that stays busy past the timeout
    // shows up as Ok() being false.
    ok_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~Transaction() {
    // An early return from the caller's scope lands here and undoes its work. Nothing is rolled
    // back when BEGIN failed, as there is no transaction of ours to end.
    if (ok_ && !done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  bool Ok() const { return ok_; }
  bool Commit() {
    done_ = true;
    return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  }

 private:
  sqlite3* db_;
  bool ok_ = false;
  bool done_ = false;
};

}  // namespace

// The database holds the token hashes and their salt: a new one is made readable by its
// owner only (SQLite gives its -wal and -shm files the same permissions).
static bool CreateOwnerOnly(const std::string& path) {
  if (path.empty() || path[0] == ':') return true;  // in memory or temporary
  // O_EXCL makes the existence check and the creation one step, and the mode applies from the
  // first moment. SQLite later accepts the empty file as a new database.
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  // An existing file is the normal case on a restart; other errors stop the opening.
  if (errno != EEXIST) {
    log::Error("Cannot create the account database {}: {}", path, std::strerror(errno));
    return false;
  }
  struct stat st {};
  // Any group or other bit counts: 0644 & 077 is 044 and warns, 0600 & 077 is 0 and does not. The
  // mode is only reported, not changed.
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
    log::Warning("The account database {} is readable by others (mode {:o}); chmod 600 it", path, st.st_mode & 0777);
  }
  return true;
}

// The owner-only file must exist before SQLite opens the path, since SQLITE_OPEN_CREATE would
// otherwise create it with SQLite's own default mode.
std::unique_ptr<AccountService> AccountService::Open(const std::string& path, std::string server_version) {
  if (sodium_init() < 0) {
    log::Error("libsodium could not be initialised");
    return nullptr;
  }
  if (!CreateOwnerOnly(path)) return nullptr;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    log::Error("Cannot open the account database {}: {}", path, db ? sqlite3_errmsg(db) : "out of memory");
    // SQLite usually hands back a handle even when opening fails, and it must still be closed;
    // closing null does nothing. The message is read from it first.
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<AccountService> service(new AccountService(db, path, std::move(server_version)));
  // From here the service owns the connection, so a failed Prepare is cleaned up by the
  // destructor.
  if (!service->Prepare()) return nullptr;
  return service;
}

AccountService::AccountService(sqlite3* db, std::string path, std::string server_version)
    : db_(db), path_(std::move(path)), serverVersion_(std::move(server_version)) {}

AccountService::~AccountService() {
  // Statements go before the connection, because sqlite3_close refuses to close while some are
  // unfinalized. Those never prepared are null, which finalize ignores.
  for (sqlite3_stmt* s : {find_, insert_, touch_, count_}) sqlite3_finalize(s);
  sqlite3_close(db_);
}

bool AccountService::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    log::Error("Account database {}: {}", path_, error ? error : "error");
    // SQLite allocated this text, so SQLite's own free must release it.
    sqlite3_free(error);
    return false;
  }
  return true;
}

// The tables must exist before the statements are compiled, as SQLite resolves table and column
// names at that point.
bool AccountService::Prepare() {
  // Waits up to 2000 ms for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(db_, 2000);
  if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL") ||
      !Exec("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value BLOB NOT NULL)") ||
      !Exec("CREATE TABLE IF NOT EXISTS users ("
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " token_hash BLOB NOT NULL UNIQUE,"
            " nickname TEXT NOT NULL, platform TEXT NOT NULL,"
            " gold INTEGER NOT NULL, gem INTEGER NOT NULL, exp INTEGER NOT NULL, level INTEGER NOT NULL,"
            " created_at INTEGER NOT NULL, last_login INTEGER NOT NULL, logins INTEGER NOT NULL)")) {
    return false;
  }
  if (!LoadSalt()) return false;
  // In the insert, ?8 fills both created_at and last_login, and logins starts at 1 because
  // creating the account is itself a login.
  const char* sqls[] = {
      "SELECT id, gold, gem, exp, level FROM users WHERE token_hash = ?1",
      "INSERT INTO users (token_hash, nickname, platform, gold, gem, exp, level, created_at, last_login, logins)"
      " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8, 1)",
      "UPDATE users SET nickname = ?2, platform = ?3, last_login = ?4, logins = logins + 1 WHERE id = ?1",
      "SELECT COUNT(*) FROM users",
  };
  // Must stay in the same order as sqls: entry i of one is compiled into entry i of the other.
  sqlite3_stmt** stmts[] = {&find_, &insert_, &touch_, &count_};
  for (int i = 0; i < 4; ++i) {
    if (sqlite3_prepare_v2(db_, sqls[i], -1, stmts[i], nullptr) != SQLITE_OK) {
      log::Error("Account database {}: {}", path_, sqlite3_errmsg(db_));
      return false;
    }
  }
  return true;
}

// The salt is made once per database: the request names no account before its token is
// checked, so the hash must be comparable across users to find the account.
bool AccountService::LoadSalt() {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db_, "SELECT value FROM meta WHERE key = 'token_salt'", -1, &s, nullptr);
  // The length is checked before the copy, so exactly kSaltBytes are read from the blob. Otherwise
  // salt_ stays empty, which is the signal below to make a new one.
  if (s != nullptr && sqlite3_step(s) == SQLITE_ROW && sqlite3_column_bytes(s, 0) == static_cast<int>(kSaltBytes)) {
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, 0));
    salt_.assign(p, p + kSaltBytes);
  }
  sqlite3_finalize(s);
  if (!salt_.empty()) return true;
  salt_.resize(kSaltBytes);
  randombytes_buf(salt_.data(), salt_.size());
  Transaction t(db_);
  sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO meta (key, value) VALUES ('token_salt', ?1)", -1, &s, nullptr);
  // SQLITE_STATIC makes SQLite read salt_ in place; it must not be resized before the statement is
  // finalized.
  sqlite3_bind_blob(s, 1, salt_.data(), static_cast<int>(salt_.size()), SQLITE_STATIC);
  const bool ok = t.Ok() && sqlite3_step(s) == SQLITE_DONE;
  sqlite3_finalize(s);
  // An unstored salt must not be used: after a restart a different one would be made, and no token
  // hashed with the old one would be found again.
  if (!ok || !t.Commit()) {
    log::Error("Account database {}: cannot store the token salt", path_);
    return false;
  }
  return true;
}

// The same token gives the same hash for the life of the database, which lets a UNIQUE column find
// the account. Changing the salt or the hash size would turn each known token into an unknown one.
std::vector<std::uint8_t> AccountService::HashToken(const std::string& token) const {
  std::vector<std::uint8_t> out(kHashBytes);
  crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(token.data()), token.size(),
                     salt_.data(), salt_.size());
  return out;
}

// Refusals return with ok false and a message for the player. The version is compared first, as an
// exact string, so an outdated client is told to update whatever else its request lacks.
AuthResult AccountService::Authenticate(const Params& params, bool may_create) {
  AuthResult r;
  const std::string* user = Param(params, "user");
  const std::string* pass = Param(params, "pass");
  const std::string* version = Param(params, "version");
  const std::string* platform = Param(params, "platform");
  if (version == nullptr || *version != serverVersion_) {
    r.message = "Version " + (version ? *version : std::string("(none)")) + " is not supported; this server runs " +
                serverVersion_ + ". Please update the game.";
    return r;
  }
  if (user == nullptr || user->empty()) {
    r.message = "Missing user name";
    return r;
  }
  if (pass == nullptr || pass->empty()) {
    r.message = "Missing device token";
    return r;
  }
  const std::vector<std::uint8_t> hash = HashToken(*pass);
  const std::string plat = platform ? *platform : std::string();
  // Branches off before the transaction, so a probe neither takes the write lock nor creates an
  // account, whatever may_create says.
  if (plat == kProbePlatform) return ProbeLogin(hash);
  Transaction t(db_);
  if (!t.Ok()) {
    r.message = "Account service busy; try again";
    return r;
  }
  sqlite3_reset(find_);
  // The bound hash, name and platform are not copied; they are locals or parameters that outlive
  // the step.
  sqlite3_bind_blob(find_, 1, hash.data(), static_cast<int>(hash.size()), SQLITE_STATIC);
  std::int64_t id = 0;
  // The starting values serve twice: the insert stores them and the reply reports them. A found
  // account overwrites them.
  int values[4] = {kStartGold, kStartGem, kStartExp, kStartLevel};
  bool ok = false;
  if (sqlite3_step(find_) == SQLITE_ROW) {
    id = sqlite3_column_int64(find_, 0);
    // Column 0 is the id, so gold, gem, exp and level are columns 1 to 4. They are read before the
    // reset, which discards the row.
    for (int i = 0; i < 4; ++i) values[i] = sqlite3_column_int(find_, i + 1);
    sqlite3_reset(find_);
    sqlite3_reset(touch_);
    sqlite3_bind_int64(touch_, 1, id);
    sqlite3_bind_text(touch_, 2, user->data(), static_cast<int>(user->size()), SQLITE_STATIC);
    sqlite3_bind_text(touch_, 3, plat.data(), static_cast<int>(plat.size()), SQLITE_STATIC);
    sqlite3_bind_int64(touch_, 4, NowSeconds());
    ok = sqlite3_step(touch_) == SQLITE_DONE;
  } else if (!may_create) {
    // Returning here lets the transaction roll back; nothing has been written.
    sqlite3_reset(find_);
    r.message = "Too many new accounts from this address; try again later";
    r.refusedNewAccount = true;
    return r;
  } else {
    sqlite3_reset(find_);
    sqlite3_reset(insert_);
    sqlite3_bind_blob(insert_, 1, hash.data(), static_cast<int>(hash.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert_, 2, user->data(), static_cast<int>(user->size()), SQLITE_STATIC);
    sqlite3_bind_text(insert_, 3, plat.data(), static_cast<int>(plat.size()), SQLITE_STATIC);
    // Parameters 4 to 7 take gold, gem, exp and level, in the order of values: i = 3 binds level
    // to ?7.
    for (int i = 0; i < 4; ++i) sqlite3_bind_int(insert_, 4 + i, values[i]);
    sqlite3_bind_int64(insert_, 8, NowSeconds());
    ok = sqlite3_step(insert_) == SQLITE_DONE;
    // Read straight after the insert, before another one on this connection can change it.
    id = sqlite3_last_insert_rowid(db_);
    r.created = true;
  }
  if (!ok || !t.Commit()) {
    log::Error("Account database {}: {}", path_, sqlite3_errmsg(db_));
    r.message = "Account service error; try again";
    // Withdraws the flag set before the commit, so that a caller does not take a failed login for
    // a new account.
    r.created = false;
    return r;
  }
  Accept(r, id, values);
  return r;
}

// The order of values is fixed by the SELECT in Prepare: gold, gem, exp, level.
void AccountService::Accept(AuthResult& r, std::int64_t id, const int (&values)[4]) {
  r.ok = true;
  r.userId = std::to_string(id);
  r.data["gold"] = values[0];
  r.data["gem"] = values[1];
  r.data["exp"] = values[2];
  r.data["level"] = values[3];
}

// Reads only: the health check runs every minute and must leave no trace.
AuthResult AccountService::ProbeLogin(const std::vector<std::uint8_t>& hash) {
  sqlite3_reset(find_);
  sqlite3_bind_blob(find_, 1, hash.data(), static_cast<int>(hash.size()), SQLITE_STATIC);
  // Stays 0 for an unknown token, which Accept turns into kUnstoredUserId. AUTOINCREMENT ids start
  // at 1, so it matches no stored account.
  std::int64_t id = 0;
  int values[4] = {kStartGold, kStartGem, kStartExp, kStartLevel};
  if (sqlite3_step(find_) == SQLITE_ROW) {
    id = sqlite3_column_int64(find_, 0);
    for (int i = 0; i < 4; ++i) values[i] = sqlite3_column_int(find_, i + 1);
  }
  sqlite3_reset(find_);
  AuthResult r;
  Accept(r, id, values);
  return r;
}

// Gives 0 when the query fails as well as when there are no users.
std::int64_t AccountService::AccountCount() {
  sqlite3_reset(count_);
  std::int64_t n = 0;
  if (sqlite3_step(count_) == SQLITE_ROW) n = sqlite3_column_int64(count_, 0);
  sqlite3_reset(count_);
  return n;
}

}  // namespace gb::server
