/*
 * Wraps a libpq connection and its results so that callers work with owned objects and check Ok
 * instead of handling raw pointers. Statements run through the Exec family, and their results free
 * themselves with the last copy. Successful session settings and prepared statements are also
 * remembered, because Reconnected has to replay them on the new session. It does not rerun the
 * statement that failed: that is left to the caller.
 */
#include "server/PgConnection.h"

#include <poll.h>

#include <chrono>

#include <cstring>

namespace gb::server {

bool IsPostgresUrl(const std::string& target) {
  return target.rfind("postgresql://", 0) == 0 || target.rfind("postgres://", 0) == 0;
}

std::string RedactedUrl(const std::string& url) {
  const std::size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const std::size_t at = url.find('@', scheme + 3);
  if (at == std::string::npos) return url;
  const std::size_t colon = url.find(':', scheme + 3);
  if (colon == std::string::npos || colon > at) return url;
  return url.substr(0, colon + 1) + "***" + url.substr(at);
}

bool PgResult::Ok() const {
  if (!r_) return false;
  const ExecStatusType s = PQresultStatus(r_.get());
  return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

std::string PgResult::Error() const {
  if (!r_) return "no result (connection lost)";
  std::string e = PQresultErrorMessage(r_.get());
  while (!e.empty() && (e.back() == '\n' || e.back() == ' ')) e.pop_back();
  return e;
}

std::string PgResult::State() const {
  // Without a result there is no SQLSTATE to read, so the standard code for a connection failure
  // stands in.
  if (!r_) return "08006";
  const char* s = PQresultErrorField(r_.get(), PG_DIAG_SQLSTATE);
  return s ? s : "";
}

std::string PgResult::Text(int row, int col) const {
  return std::string(PQgetvalue(r_.get(), row, col), static_cast<std::size_t>(PQgetlength(r_.get(), row, col)));
}

// Reads an integer in either wire format, chosen by the column's own format flag. The cell
// accessors do not check for a missing result, so callers test Ok and the row count first.
std::int64_t PgResult::Int(int row, int col) const {
  if (PQfformat(r_.get(), col) == 1) {
    // Binary results: only bytea and int8 are asked for in binary.
    const auto* p = reinterpret_cast<const unsigned char*>(PQgetvalue(r_.get(), row, col));
    const int n = PQgetlength(r_.get(), row, col);
    std::uint64_t v = 0;
    // Binary integers arrive with the high byte first: bytes 01 02 become 0x0102, or 258.
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    // Four bytes need their own sign extension: ff ff ff ff is -1 as an int32, but would be
    // 4294967295 if widened directly.
    if (n == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return static_cast<std::int64_t>(v);
  }
  return std::strtoll(PQgetvalue(r_.get(), row, col), nullptr, 10);
}

std::vector<std::uint8_t> PgResult::Bytes(int row, int col) const {
  const auto* p = reinterpret_cast<const std::uint8_t*>(PQgetvalue(r_.get(), row, col));
  return std::vector<std::uint8_t>(p, p + PQgetlength(r_.get(), row, col));
}

std::unique_ptr<PgConnection> PgConnection::Open(const std::string& url, std::string& error) {
  PGconn* c = PQconnectdb(url.c_str());
  if (c == nullptr || PQstatus(c) != CONNECTION_OK) {
    // The message belongs to the connection, so it is copied before PQfinish frees it. PQfinish is
    // still needed after a failed connect, and accepts null.
    error = c ? PQerrorMessage(c) : "out of memory";
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    PQfinish(c);
    return nullptr;
  }
  // Notices (such as "relation already exists, skipping") are not errors.
  PQsetNoticeProcessor(
      c, [](void*, const char*) {}, nullptr);
  return std::unique_ptr<PgConnection>(new PgConnection(c, url));
}

PgConnection::~PgConnection() { PQfinish(conn_); }

PgResult PgConnection::Exec(const std::string& sql) { return PgResult(PQexec(conn_, sql.c_str())); }

// Sends the query without waiting, then alternates between reading what has arrived and sleeping
// on the socket until the deadline. Failures to send or read come back as a fatal-error result,
// which keeps them apart from the nullopt of a timeout.
std::optional<PgResult> PgConnection::ExecWithin(const std::string& sql, double seconds) {
  if (PQsendQuery(conn_, sql.c_str()) == 0) return PgResult(PQmakeEmptyPGresult(conn_, PGRES_FATAL_ERROR));
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  PgResult last;
  for (;;) {
    if (PQconsumeInput(conn_) == 0) return PgResult(PQmakeEmptyPGresult(conn_, PGRES_FATAL_ERROR));
    while (PQisBusy(conn_) == 0) {
      PGresult* r = PQgetResult(conn_);
      // A null from PQgetResult marks the end of the query, and only then can the connection take
      // another. With several statements in the text, the last result is the one returned.
      if (r == nullptr) return last;
      last = PgResult(r);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    // The wait is cut to the time left, and a wake-up proves nothing by itself: the loop consumes
    // the input and asks PQisBusy again.
    pollfd wait{PQsocket(conn_), POLLIN, 0};
    ::poll(&wait, 1, static_cast<int>(left.count()));
  }
}

namespace {
// Lays the parameters out as the parallel arrays libpq takes. The value pointers refer into the
// caller's vector, which must stay alive and unchanged until the call returns. libpq ignores
// lengths for text parameters and relies on the terminating zero that std::string supplies.
struct ParamArrays {
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  explicit ParamArrays(const std::vector<PgParam>& params) {
    for (const PgParam& p : params) {
      values.push_back(p.null ? nullptr : p.value.data());
      lengths.push_back(static_cast<int>(p.value.size()));
      formats.push_back(p.binary ? 1 : 0);
    }
  }
};
}  // namespace

PgResult PgConnection::Exec(const std::string& sql, const std::vector<PgParam>& params, bool binary_result) {
  ParamArrays a(params);
  return PgResult(PQexecParams(conn_, sql.c_str(), static_cast<int>(params.size()), nullptr, a.values.data(),
                               a.lengths.data(), a.formats.data(), binary_result ? 1 : 0));
}

bool PgConnection::Prepare(const std::string& name, const std::string& sql, int params) {
  PgResult r(PQprepare(conn_, name.c_str(), sql.c_str(), params, nullptr));
  if (!r.Ok()) return false;
  // Only a statement the server accepted is kept for replay after a reconnection.
  prepared_.push_back({name, sql, params});
  return true;
}

bool PgConnection::SetUpSession(const std::string& sql) {
  if (!Exec(sql).Ok()) return false;
  session_.push_back(sql);
  return true;
}

PgResult PgConnection::ExecPrepared(const std::string& name, const std::vector<PgParam>& params, bool binary_result) {
  ParamArrays a(params);
  return PgResult(PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), a.values.data(),
                                 a.lengths.data(), a.formats.data(), binary_result ? 1 : 0));
}

bool PgConnection::Reconnected() {
  // A statement that failed on a healthy connection, for example on a constraint, stops here, so
  // callers do not repeat it.
  if (PQstatus(conn_) == CONNECTION_OK) return false;
  PQreset(conn_);
  if (PQstatus(conn_) != CONNECTION_OK) return false;
  // A new session has none of the old one's settings and prepared statements.
  for (const std::string& sql : session_) PgResult(PQexec(conn_, sql.c_str()));
  for (const Prepared& p : prepared_) PgResult(PQprepare(conn_, p.name.c_str(), p.sql.c_str(), p.params, nullptr));
  return true;
}

std::string PgConnection::LastError() const {
  std::string e = PQerrorMessage(conn_);
  while (!e.empty() && (e.back() == '\n' || e.back() == ' ')) e.pop_back();
  return e;
}

}  // namespace gb::server
