/*
 * Gives each test an empty database and a way to look into it past the service. SetUp picks the
 * target by store kind, and both the service and Sql connect to that target. Sql opens a
 * connection of its own for each call, so it sees only what the service has committed.
 */
#include "cluster/StoreFixture.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "support/PostgresServer.h"

namespace gb::test {

std::string StoreName(const ::testing::TestParamInfo<StoreKind>& info) {
  return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

void StoreFixture::SetUp() {
  if (GetParam() == StoreKind::Postgres) {
    target = PostgresServer::Shared().FreshDatabase();
    if (target.empty()) GTEST_SKIP() << "PostgreSQL store not tested: " << PostgresServer::Shared().WhyNot();
    return;
  }
  // The process id keeps parallel test processes apart, the counter the tests within one process.
  static int n = 0;
  target = (std::filesystem::temp_directory_path() /
            ("gb_store_" + std::to_string(::getpid()) + "_" + std::to_string(++n) + ".db"))
               .string();
}

void StoreFixture::TearDown() {
  if (GetParam() != StoreKind::Sqlite) return;
  // SQLite may leave write-ahead files beside the database; removing one that does not exist is no
  // error.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(target + suffix);
}

std::string StoreFixture::Sql(const std::string& sql) const {
  std::string out;
  if (GetParam() == StoreKind::Postgres) {
    PGconn* c = PQconnectdb(target.c_str());
    PGresult* r = PQexec(c, sql.c_str());
    EXPECT_TRUE(PQresultStatus(r) == PGRES_TUPLES_OK || PQresultStatus(r) == PGRES_COMMAND_OK)
        << sql << ": " << PQresultErrorMessage(r);
    // The text belongs to the result, so it is copied before PQclear frees it.
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) out = PQgetvalue(r, 0, 0);
    PQclear(r);
    PQfinish(c);
    return out;
  }
  sqlite3* db = nullptr;
  sqlite3_open(target.c_str(), &db);
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
  const int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW && sqlite3_column_text(s, 0) != nullptr) {
    out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  }
  EXPECT_TRUE(rc == SQLITE_ROW || rc == SQLITE_DONE) << sql << ": " << sqlite3_errmsg(db);
  // The statement goes first, because sqlite3_close refuses while one is still open.
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

}  // namespace gb::test
