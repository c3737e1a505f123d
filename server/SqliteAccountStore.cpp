/*
 * Keeps player accounts in one SQLite file, looked up by a salted hash of the login token. Open
 * creates the file, opens it and runs Prepare, which checks the schema version, makes the tables,
 * loads the salt and compiles the four statements that later calls reuse. Login does its lookup
 * and its write in one transaction, while Find and AccountCount only read. The statements are
 * shared state, so each use resets one and binds its parameters afresh, and calls must not
 * overlap.
 */
#include "server/SqliteAccountStore.h"

#include <sodium.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/Log.h"

namespace gb::server {
namespace {

// A stored salt of any other length is not accepted by LoadSalt.
constexpr std::size_t kSaltBytes = crypto_generichash_KEYBYTES;

// Runs statements inside one transaction, rolled back unless committed.
class Transaction {
 public:
  // IMMEDIATE takes the write lock at the start, so no other connection can write between a lookup
  // and the insert or update that depends on it. If the lock cannot be had, Ok() is false and
  // there is nothing to roll back.
  explicit Transaction(sqlite3* db) : db_(db) {
    ok_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~Transaction() {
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

// The database holds the token hashes and their salt: a new one is made readable by its
// owner only (SQLite gives its -wal and -shm files the same permissions).
bool CreateOwnerOnly(const std::string& path) {
  if (path.empty() || path[0] == ':') return true;  // in memory or temporary
  // O_EXCL makes the call succeed only for a file that did not exist, so the 0600 mode applies to
  // new files and an existing one comes back as EEXIST.
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  if (errno != EEXIST) {
    log::Error("Cannot create the account database {}: {}", path, std::strerror(errno));
    return false;
  }
  struct stat st {};
  // 077 picks the group and other bits: mode 0644 leaves 044 and warns, 0600 leaves 0. An existing
  // file's mode is reported, not changed, and opening goes on.
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
    log::Warning("The account database {} is readable by others (mode {:o}); chmod 600 it", path, st.st_mode & 0777);
  }
  return true;
}

}  // namespace

std::unique_ptr<AccountService> SqliteAccountStore::Open(const std::string& path, std::string server_version) {
  // Must come before sqlite3_open_v2, which would otherwise create the file itself with its own
  // default permissions.
  if (!CreateOwnerOnly(path)) return nullptr;
  sqlite3* db = nullptr;
  // NOMUTEX turns off SQLite's locking of the connection, so two threads must not use this store
  // at the same time.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    log::Error("Cannot open the account database {}: {}", path, db ? sqlite3_errmsg(db) : "out of memory");
    // SQLite usually hands back a handle even when opening fails, and it must be closed; closing a
    // null one does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<SqliteAccountStore> store(new SqliteAccountStore(db, path, std::move(server_version)));
  // On failure the unique_ptr destroys the store, which finalizes its statements and closes the
  // database.
  if (!store->Prepare()) return nullptr;
  return store;
}

// The base class is built first and takes path by name, so moving it into path_ afterwards is in
// the right order.
SqliteAccountStore::SqliteAccountStore(sqlite3* db, std::string path, std::string server_version)
    : AccountService(path, std::move(server_version)), db_(db), path_(std::move(path)) {}

SqliteAccountStore::~SqliteAccountStore() {
  // Statements go before the connection: sqlite3_close refuses to close while any of them is
  // unfinalized.
  for (sqlite3_stmt* s : {find_, insert_, touch_, count_}) sqlite3_finalize(s);
  sqlite3_close(db_);
}

bool SqliteAccountStore::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    log::Error("Account database {}: {}", path_, error ? error : "error");
    sqlite3_free(error);
    return false;
  }
  return true;
}

bool SqliteAccountStore::Prepare() {
  // Waits up to 2 seconds for another connection's lock before a statement fails as busy.
  sqlite3_busy_timeout(db_, 2000);
  // The version check stands before the meta and users tables, so a database from a newer build is
  // refused before they are touched.
  if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL") || !CheckSchemaVersion() ||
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
  const char* sqls[] = {
      "SELECT id, gold, gem, exp, level FROM users WHERE token_hash = ?1",
      "INSERT INTO users (token_hash, nickname, platform, gold, gem, exp, level, created_at, last_login, logins)"
      " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8, 1)",
      "UPDATE users SET nickname = ?2, platform = ?3, last_login = ?4, logins = logins + 1 WHERE id = ?1",
      "SELECT COUNT(*) FROM users",
  };
  // In the same order as sqls. A new statement needs an entry in both arrays, a higher loop bound
  // and a place in the destructor's list.
  sqlite3_stmt** stmts[] = {&find_, &insert_, &touch_, &count_};
  for (int i = 0; i < 4; ++i) {
    if (sqlite3_prepare_v2(db_, sqls[i], -1, stmts[i], nullptr) != SQLITE_OK) {
      log::Error("Account database {}: {}", path_, sqlite3_errmsg(db_));
      return false;
    }
  }
  return true;
}

// A database from before the version table holds the first layout (version 1).
bool SqliteAccountStore::CheckSchemaVersion() {
  if (!Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)")) return false;
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db_, "SELECT MAX(version) FROM schema_version", -1, &s, nullptr);
  int stored = 0;
  // MAX over an empty table still returns one row, holding NULL, which reads as 0. So 0 stands for
  // no version recorded yet.
  if (s != nullptr && sqlite3_step(s) == SQLITE_ROW) stored = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  if (stored > kSchemaVersion) {
    log::Error(
        "Account database {} has schema version {}, newer than this build's {}: it was written by a newer "
        "gasbound. Run that version, or point --db at another database; nothing was changed",
        path_, stored, kSchemaVersion);
    return false;
  }
  if (stored == 0) {
    const std::string sql = "INSERT INTO schema_version (version) VALUES (" + std::to_string(kSchemaVersion) + ")";
    return Exec(sql.c_str());
  }
  return true;
}

// The salt is made once per database: the request names no account before its token is
// checked, so the hash must be comparable across users to find the account.
bool SqliteAccountStore::LoadSalt() {
  std::vector<std::uint8_t> salt;
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db_, "SELECT value FROM meta WHERE key = 'token_salt'", -1, &s, nullptr);
  if (s != nullptr && sqlite3_step(s) == SQLITE_ROW && sqlite3_column_bytes(s, 0) == static_cast<int>(kSaltBytes)) {
    const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, 0));
    // Copied out here because SQLite frees the blob when the statement is finalized.
    salt.assign(p, p + kSaltBytes);
  }
  sqlite3_finalize(s);
  if (!salt.empty()) {
    SetSalt(std::move(salt));
    return true;
  }
  salt.resize(kSaltBytes);
  randombytes_buf(salt.data(), salt.size());
  Transaction t(db_);
  sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO meta (key, value) VALUES ('token_salt', ?1)", -1, &s, nullptr);
  // SQLITE_STATIC makes SQLite use the vector's own memory, so salt may be moved into SetSalt only
  // after the statement is finalized.
  sqlite3_bind_blob(s, 1, salt.data(), static_cast<int>(salt.size()), SQLITE_STATIC);
  const bool ok = t.Ok() && sqlite3_step(s) == SQLITE_DONE;
  sqlite3_finalize(s);
  // The salt is put to use only once it is committed; hashes made with one that was not kept could
  // not be matched after a restart.
  if (!ok || !t.Commit()) {
    log::Error("Account database {}: cannot store the token salt", path_);
    return false;
  }
  SetSalt(std::move(salt));
  return true;
}

// Expects find_ to be reset and bound, and leaves it on its row for the caller to reset. Without a
// row it leaves the account as it was, which Login needs: the values passed in become the new
// account's.
bool SqliteAccountStore::ReadRow(StoredAccount& a) {
  if (sqlite3_step(find_) != SQLITE_ROW) return false;
  a.id = sqlite3_column_int64(find_, 0);
  a.gold = sqlite3_column_int(find_, 1);
  a.gem = sqlite3_column_int(find_, 2);
  a.exp = sqlite3_column_int(find_, 3);
  a.level = sqlite3_column_int(find_, 4);
  return true;
}

// The account goes in with the starting values for a new player and comes out with the stored ones
// if the hash is known, or with just its new id if a row is inserted.
AccountService::Outcome SqliteAccountStore::Login(const std::vector<std::uint8_t>& hash, const std::string& nickname,
                                                  const std::string& platform, bool may_create,
                                                  StoredAccount& account) {
  Transaction t(db_);
  if (!t.Ok()) return Outcome::Error;
  sqlite3_reset(find_);
  sqlite3_bind_blob(find_, 1, hash.data(), static_cast<int>(hash.size()), SQLITE_STATIC);
  bool ok = false;
  Outcome outcome = Outcome::Found;
  if (ReadRow(account)) {
    sqlite3_reset(find_);
    sqlite3_reset(touch_);
    sqlite3_bind_int64(touch_, 1, account.id);
    sqlite3_bind_text(touch_, 2, nickname.data(), static_cast<int>(nickname.size()), SQLITE_STATIC);
    sqlite3_bind_text(touch_, 3, platform.data(), static_cast<int>(platform.size()), SQLITE_STATIC);
    sqlite3_bind_int64(touch_, 4, NowSeconds());
    ok = sqlite3_step(touch_) == SQLITE_DONE;
  } else if (!may_create) {
    sqlite3_reset(find_);
    // Leaves without a commit, so the transaction's destructor rolls back and releases the write
    // lock.
    return Outcome::Unknown;
  } else {
    sqlite3_reset(find_);
    sqlite3_reset(insert_);
    sqlite3_bind_blob(insert_, 1, hash.data(), static_cast<int>(hash.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert_, 2, nickname.data(), static_cast<int>(nickname.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert_, 3, platform.data(), static_cast<int>(platform.size()), SQLITE_STATIC);
    const int values[4] = {account.gold, account.gem, account.exp, account.level};
    // Parameters 4 to 7: i = 0 binds gold to ?4 and i = 3 binds level to ?7.
    for (int i = 0; i < 4; ++i) sqlite3_bind_int(insert_, 4 + i, values[i]);
    // ?8 appears twice in the statement, so created_at and last_login start out equal.
    sqlite3_bind_int64(insert_, 8, NowSeconds());
    ok = sqlite3_step(insert_) == SQLITE_DONE;
    account.id = sqlite3_last_insert_rowid(db_);
    outcome = Outcome::Created;
  }
  // If the write failed, Commit is not tried and the destructor rolls the transaction back.
  if (!ok || !t.Commit()) {
    log::Error("Account database {}: {}", path_, sqlite3_errmsg(db_));
    return Outcome::Error;
  }
  return outcome;
}

// Unlike Login, this leaves the nickname, the last login time and the login count alone.
AccountService::Outcome SqliteAccountStore::Find(const std::vector<std::uint8_t>& hash, StoredAccount& account) {
  sqlite3_reset(find_);
  sqlite3_bind_blob(find_, 1, hash.data(), static_cast<int>(hash.size()), SQLITE_STATIC);
  const bool found = ReadRow(account);
  sqlite3_reset(find_);
  return found ? Outcome::Found : Outcome::Unknown;
}

std::int64_t SqliteAccountStore::AccountCount() {
  sqlite3_reset(count_);
  std::int64_t n = 0;
  if (sqlite3_step(count_) == SQLITE_ROW) n = sqlite3_column_int64(count_, 0);
  sqlite3_reset(count_);
  return n;
}

}  // namespace gb::server
