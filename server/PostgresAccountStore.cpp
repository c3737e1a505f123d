/*
 * Keeps accounts in PostgreSQL, keyed by token hash, through four prepared statements on one
 * connection. Open must finish the schema, the shared salt and the statements, in that order,
 * before a store is handed out. Login first tries to update an existing row and inserts only when
 * there is none and the caller allows it. Lookups go through Run, which can retry on a new
 * connection, while the insert has its own transaction and is not retried.
 */
#include "server/PostgresAccountStore.h"

#include <sodium.h>

#include "common/Log.h"
#include "server/PostgresSchema.h"

namespace gb::server {

std::unique_ptr<AccountService> PostgresAccountStore::Open(const std::string& url, std::string server_version) {
  std::string error;
  auto db = PgConnection::Open(url, error);
  if (!db) {
    log::Error("Cannot reach the account database {}: {}", RedactedUrl(url), error);
    return nullptr;
  }
  if (!EnsurePostgresSchema(*db, error)) {
    log::Error("Account database {}: {}", RedactedUrl(url), error);
    return nullptr;
  }
  // The salt lives in the database, so servers sharing it work with the same value. It has to
  // exist before the store does, since SetSalt is called before any login.
  const std::string salt = SharedSecret(*db, "token_salt", crypto_generichash_KEYBYTES, error);
  if (salt.empty()) {
    log::Error("Account database {}: cannot read or store the token salt: {}", RedactedUrl(url), error);
    return nullptr;
  }
  // The constructor is private, so std::make_unique cannot reach it.
  std::unique_ptr<PostgresAccountStore> store(new PostgresAccountStore(std::move(db), std::move(server_version)));
  store->SetSalt(std::vector<std::uint8_t>(salt.begin(), salt.end()));
  if (!store->Prepare()) return nullptr;
  return store;
}

// The base class is initialised before db_, so db->Url() is read while db still owns the
// connection. The path kept for log lines is the redacted one.
PostgresAccountStore::PostgresAccountStore(std::unique_ptr<PgConnection> db, std::string server_version)
    : AccountService(RedactedUrl(db->Url()), std::move(server_version)), db_(std::move(db)) {}

PostgresAccountStore::~PostgresAccountStore() = default;

bool PostgresAccountStore::Prepare() {
  struct Statement {
    const char* name;
    const char* sql;
    int params;
  };
  // find, touch and create return id, gold, gem, exp and level in the order ReadRow expects; a
  // change to one column list must be made in all of them. The last number is the count of $n
  // parameters.
  const Statement statements[] = {
      {"find", "SELECT id, gold, gem, exp, level FROM users WHERE token_hash = $1", 1},
      {"touch",
       "UPDATE users SET nickname = $2, platform = $3, last_login = $4, logins = logins + 1 WHERE token_hash = $1"
       " RETURNING id, gold, gem, exp, level",
       4},
      // Two first logins of one token at once: the second finds the first's row and
      // records its login instead of failing.
      {"create",
       "INSERT INTO users (token_hash, nickname, platform, gold, gem, exp, level, created_at, last_login, logins)"
       " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $8, 1)"
       " ON CONFLICT (token_hash) DO UPDATE SET nickname = EXCLUDED.nickname, platform = EXCLUDED.platform,"
       " last_login = EXCLUDED.last_login, logins = users.logins + 1"
       " RETURNING id, gold, gem, exp, level, (xmax = 0)",
       8},
      {"count", "SELECT COUNT(*) FROM users", 0},
  };
  // A login records when and from where the device came: losing the last moment of those
  // to a database crash costs nothing, and waiting for the disk on each would cap logins at
  // a few hundred a second. A new account is still committed durably (see Login).
  if (!db_->SetUpSession("SET synchronous_commit = off")) {
    log::Error("Account database {}: {}", Path(), db_->LastError());
    return false;
  }
  for (const Statement& s : statements) {
    if (!db_->Prepare(s.name, s.sql, s.params)) {
      log::Error("Account database {}: {}", Path(), db_->LastError());
      return false;
    }
  }
  return true;
}

PgResult PostgresAccountStore::Run(const std::string& name, const std::vector<PgParam>& params) {
  PgResult r = db_->ExecPrepared(name, params);
  // Reconnected is true only when the connection was lost and is back, so a statement rejected by
  // a working server runs once, and a retry happens at most once.
  if (!r.Ok() && db_->Reconnected()) r = db_->ExecPrepared(name, params);
  if (!r.Ok()) log::Error("Account database {}: {}", Path(), r.Error());
  return r;
}

// Needs a result with at least one row. Columns are read by position.
void PostgresAccountStore::ReadRow(const PgResult& r, StoredAccount& a) {
  a.id = r.Int(0, 0);
  a.gold = static_cast<int>(r.Int(0, 1));
  a.gem = static_cast<int>(r.Int(0, 2));
  a.exp = static_cast<int>(r.Int(0, 3));
  a.level = static_cast<int>(r.Int(0, 4));
}

AccountService::Outcome PostgresAccountStore::Login(const std::vector<std::uint8_t>& hash, const std::string& nickname,
                                                    const std::string& platform, bool may_create,
                                                    StoredAccount& account) {
  const std::string now = std::to_string(NowSeconds());
  PgResult touched =
      Run("touch", {PgParam::Bytes(hash), PgParam::Text(nickname), PgParam::Text(platform), PgParam::Text(now)});
  // An error must not pass for an unknown token, or a database failure would lead on to creating
  // an account.
  if (!touched.Ok()) return Outcome::Error;
  if (touched.Rows() == 1) {
    ReadRow(touched, account);
    return Outcome::Found;
  }
  // No row matched the hash, so the token is new to this database.
  if (!may_create) return Outcome::Unknown;
  // The device keeps its account only if the account outlives a crash: this commit waits
  // for the disk.
  if (!db_->Exec("BEGIN").Ok() || !db_->Exec("SET LOCAL synchronous_commit = on").Ok()) {
    // Ends the transaction in case BEGIN worked and only the setting failed. SET LOCAL lasts until
    // the transaction ends, so later logins go back to the session's asynchronous commit.
    db_->Exec("ROLLBACK");
    log::Error("Account database {}: {}", Path(), db_->LastError());
    db_->Reconnected();
    return Outcome::Error;
  }
  // This does not go through Run: a retry on a new connection would fall outside the transaction
  // opened above. On entry, account holds the starting values for the new row.
  PgResult made =
      db_->ExecPrepared("create", {PgParam::Bytes(hash), PgParam::Text(nickname), PgParam::Text(platform),
                                   PgParam::Int(account.gold), PgParam::Int(account.gem), PgParam::Int(account.exp),
                                   PgParam::Int(account.level), PgParam::Text(now)});
  // The conditions run left to right, so COMMIT is sent only after the insert returned its one
  // row.
  if (!made.Ok() || made.Rows() != 1 || !db_->Exec("COMMIT").Ok()) {
    if (!made.Ok()) log::Error("Account database {}: {}", Path(), made.Error());
    db_->Exec("ROLLBACK");
    return Outcome::Error;
  }
  // When another login created the row first, this replaces the starting values with the stored
  // ones.
  ReadRow(made, account);
  // Column 5 is (xmax = 0), true for a row just inserted and false for one the conflict branch
  // updated. So of two simultaneous first logins, one reports Created and the other Found.
  return made.Text(0, 5) == "t" ? Outcome::Created : Outcome::Found;
}

AccountService::Outcome PostgresAccountStore::Find(const std::vector<std::uint8_t>& hash, StoredAccount& account) {
  PgResult r = Run("find", {PgParam::Bytes(hash)});
  if (!r.Ok()) return Outcome::Error;
  // A query that worked but matched nothing means an unknown token, which is kept apart from a
  // failed query.
  if (r.Rows() == 0) return Outcome::Unknown;
  ReadRow(r, account);
  return Outcome::Found;
}

std::int64_t PostgresAccountStore::AccountCount() {
  PgResult r = Run("count", {});
  // Zero also stands for a failed query, so it does not prove that the table is empty.
  return r.Ok() && r.Rows() == 1 ? r.Int(0, 0) : 0;
}

}  // namespace gb::server
