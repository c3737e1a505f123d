#include "server/PostgresSchema.h"

#include <sodium.h>

#include <vector>

#include "server/AccountService.h"
#include "server/PgConnection.h"

namespace gb::server {
namespace {

// Any number the cluster's servers agree on: it names the lock that serialises schema set-up.
constexpr const char* kSchemaLock = "SELECT pg_advisory_xact_lock(7350240)";

const char* const kTables[] = {
    "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value BYTEA NOT NULL)",
    "CREATE TABLE IF NOT EXISTS users ("
    " id BIGSERIAL PRIMARY KEY,"
    " token_hash BYTEA NOT NULL UNIQUE,"
    " nickname TEXT NOT NULL, platform TEXT NOT NULL,"
    " gold INTEGER NOT NULL, gem INTEGER NOT NULL, exp INTEGER NOT NULL, level INTEGER NOT NULL,"
    " created_at BIGINT NOT NULL, last_login BIGINT NOT NULL, logins BIGINT NOT NULL)",
    // One row per live server, refreshed every 2 s; `seen_at` is the database's clock, so
    // servers whose clocks differ still agree on who is live.
    "CREATE TABLE IF NOT EXISTS servers ("
    " address TEXT PRIMARY KEY, started_at TIMESTAMPTZ NOT NULL, seen_at TIMESTAMPTZ NOT NULL,"
    " players INTEGER NOT NULL, peers INTEGER NOT NULL, load REAL NOT NULL, rooms JSONB NOT NULL)",
    // A named room lives on one server: the first to claim the name holds it while live.
    "CREATE TABLE IF NOT EXISTS room_claims (name TEXT PRIMARY KEY, server TEXT NOT NULL,"
    " claimed_at TIMESTAMPTZ NOT NULL)",
};

}  // namespace

bool EnsurePostgresSchema(PgConnection& db, std::string& error) {
  if (!db.Exec("BEGIN").Ok()) {
    error = db.LastError();
    return false;
  }
  auto fail = [&](const PgResult& r) {
    error = r.Error();
    db.Exec("ROLLBACK");
    return false;
  };
  if (PgResult r = db.Exec(kSchemaLock); !r.Ok()) return fail(r);
  for (const char* sql : kTables) {
    if (PgResult r = db.Exec(sql); !r.Ok()) return fail(r);
  }
  PgResult v = db.Exec("SELECT COALESCE(MAX(version), 0) FROM schema_version");
  if (!v.Ok()) return fail(v);
  const long long stored = v.Int(0, 0);
  if (stored > kSchemaVersion) {
    db.Exec("ROLLBACK");
    error = "the database has schema version " + std::to_string(stored) + ", newer than this build's " +
            std::to_string(kSchemaVersion) +
            ": it was set up by a newer gasbound. Run that version, or point --db at another database; nothing was "
            "changed";
    return false;
  }
  if (stored == 0) {
    if (PgResult r = db.Exec("INSERT INTO schema_version (version) VALUES ($1)", {PgParam::Int(kSchemaVersion)});
        !r.Ok()) {
      return fail(r);
    }
  }
  if (PgResult r = db.Exec("COMMIT"); !r.Ok()) return fail(r);
  return true;
}

std::string SharedSecret(PgConnection& db, const std::string& key, std::size_t bytes, std::string& error) {
  std::vector<std::uint8_t> fresh(bytes);
  randombytes_buf(fresh.data(), fresh.size());
  // Whoever inserts first wins; everyone then reads the one value.
  PgResult put = db.Exec("INSERT INTO meta (key, value) VALUES ($1, $2) ON CONFLICT (key) DO NOTHING",
                         {PgParam::Text(key), PgParam::Bytes(fresh)});
  sodium_memzero(fresh.data(), fresh.size());
  if (!put.Ok()) {
    error = put.Error();
    return {};
  }
  PgResult get = db.Exec("SELECT value FROM meta WHERE key = $1", {PgParam::Text(key)}, true);
  if (!get.Ok() || get.Rows() != 1) {
    error = get.Ok() ? "no value stored" : get.Error();
    return {};
  }
  const std::vector<std::uint8_t> v = get.Bytes(0, 0);
  if (v.size() != bytes) {
    error = "the stored " + key + " has " + std::to_string(v.size()) + " bytes, not " + std::to_string(bytes);
    return {};
  }
  return std::string(v.begin(), v.end());
}

}  // namespace gb::server
