#pragma once
// PgConnection: one libpq connection with the few operations the stores need. Every value
// goes to the server as a parameter of a prepared or parameterised statement, never in
// the SQL text. Blocking: each call waits for its answer.
#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gb::server {

// Whether a --db value names a PostgreSQL database (a libpq connection URI) rather than
// a SQLite file.
bool IsPostgresUrl(const std::string& target);
// The URI with any password replaced by "***", for log lines.
std::string RedactedUrl(const std::string& url);

// One result; rows and columns by index, text or bytes.
class PgResult {
 public:
  PgResult() = default;
  explicit PgResult(PGresult* r) : r_(r, &PQclear) {}
  bool Ok() const;
  std::string Error() const;
  int Rows() const { return r_ ? PQntuples(r_.get()) : 0; }
  bool IsNull(int row, int col) const { return PQgetisnull(r_.get(), row, col) != 0; }
  std::string Text(int row, int col) const;
  std::int64_t Int(int row, int col) const;
  // A bytea column (sent back in binary).
  std::vector<std::uint8_t> Bytes(int row, int col) const;
  // The SQLSTATE of a failed statement ("" when it succeeded).
  std::string State() const;

 private:
  std::shared_ptr<PGresult> r_;
};

// One parameter: text, or bytes sent as binary (bytea).
struct PgParam {
  std::string value;
  bool binary = false;
  bool null = false;
  static PgParam Text(std::string v) { return {std::move(v), false, false}; }
  static PgParam Bytes(const std::vector<std::uint8_t>& v) { return {std::string(v.begin(), v.end()), true, false}; }
  static PgParam Int(std::int64_t v) { return {std::to_string(v), false, false}; }
};

class PgConnection {
 public:
  // Null and `error` set when the server cannot be reached or refuses.
  static std::unique_ptr<PgConnection> Open(const std::string& url, std::string& error);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // A statement without parameters (schema, transactions).
  PgResult Exec(const std::string& sql);
  // The same, waiting at most `seconds` for the answer: none in time gives nullopt, and the
  // connection is no longer usable (its question is still open): the caller drops it.
  std::optional<PgResult> ExecWithin(const std::string& sql, double seconds);
  // Columns come back as text, bytea in binary when `binary_result`.
  PgResult Exec(const std::string& sql, const std::vector<PgParam>& params, bool binary_result = false);
  bool Prepare(const std::string& name, const std::string& sql, int params);
  // A session setting (SET ...), run now and again after every reconnection.
  bool SetUpSession(const std::string& sql);
  PgResult ExecPrepared(const std::string& name, const std::vector<PgParam>& params, bool binary_result = false);
  // When the connection was lost, connects again (prepared statements included) and says
  // whether it is back; false when it had not been lost, so a caller retries only then.
  bool Reconnected();
  std::string LastError() const;
  const std::string& Url() const { return url_; }

 private:
  PgConnection(PGconn* c, std::string url) : conn_(c), url_(std::move(url)) {}
  PGconn* conn_;
  std::string url_;
  struct Prepared {
    std::string name, sql;
    int params;
  };
  std::vector<Prepared> prepared_;
  std::vector<std::string> session_;
};

}  // namespace gb::server
