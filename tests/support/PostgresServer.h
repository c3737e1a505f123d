#pragma once
// PostgresServer: a real PostgreSQL of the test's own, started once per test executable
// on first use (initdb into a temporary folder, pg_ctl on a free port, as the postgres
// user when the tests run as root, since PostgreSQL refuses root) and stopped at exit.
// Each test gets a schema of its own in it, so cases do not see each other's rows.
//
//   const std::string url = test::PostgresServer::Shared().FreshDatabase();
//   if (url.empty()) GTEST_SKIP() << test::PostgresServer::Shared().WhyNot();
#include <string>

namespace gb::test {

class PostgresServer {
 public:
  static PostgresServer& Shared();
  ~PostgresServer();

  bool Running() const { return port_ != 0; }
  // Why it could not start (for the skip message).
  const std::string& WhyNot() const { return whyNot_; }
  // A connection URI to a new, empty schema of its own; empty when the server is not running.
  std::string FreshDatabase();
  // The URI of the server's default database, all schemas visible.
  std::string BaseUrl() const;

 private:
  PostgresServer();
  bool Start();
  void Stop();

  std::string dir_;
  std::string bin_;
  int port_ = 0;
  int schemas_ = 0;
  std::string whyNot_;
};

}  // namespace gb::test
