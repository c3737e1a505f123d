/*
 * Sets up a private PostgreSQL in a temporary folder, runs it through its own command-line tools,
 * and hands out one schema per request. A nonzero port_ is the sole sign that the server is up,
 * and a nonempty dir_ that there is a folder to delete. Start fills these in as it goes, so Stop
 * can clean up after a start that broke off halfway.
 */
#include "support/PostgresServer.h"

#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/FreePort.h"
#include "support/ShellCommand.h"

namespace gb::test {
namespace {

// The newest installed server's programs.
std::string FindBinDir() {
  std::string best;
  std::error_code ec;
  // Paths compare as text, so 16 wins over 14. A missing folder sets ec instead of throwing, and
  // the empty result means not installed.
  for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
    const std::string bin = (e.path() / "bin").string();
    if (std::filesystem::exists(bin + "/initdb") && std::filesystem::exists(bin + "/pg_ctl") && bin > best) best = bin;
  }
  return best;
}

}  // namespace

// A failed start is not tried again: later calls get the same stopped server and its reason.
PostgresServer& PostgresServer::Shared() {
  static PostgresServer server;
  return server;
}

PostgresServer::PostgresServer() {
  if (!Start()) Stop();
}

PostgresServer::~PostgresServer() { Stop(); }

bool PostgresServer::Start() {
  bin_ = FindBinDir();
  if (bin_.empty()) {
    whyNot_ = "PostgreSQL is not installed here (no /usr/lib/postgresql/*/bin/initdb; scripts/deps installs it)";
    return false;
  }
  char pattern[] = "/tmp/gb_pg_XXXXXX";
  if (::mkdtemp(pattern) == nullptr) {
    whyNot_ = "cannot make a temporary folder";
    return false;
  }
  dir_ = pattern;
  // PostgreSQL refuses to run as root: the folder and the server go to its own user.
  std::string as;
  // The folder is open to its owner only, so it must change hands before initdb writes into it as
  // postgres.
  if (::geteuid() == 0) {
    const passwd* pw = ::getpwnam("postgres");
    if (pw == nullptr) {
      whyNot_ = "running as root and there is no postgres user to run PostgreSQL as";
      return false;
    }
    if (::chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
      whyNot_ = "cannot give " + dir_ + " to the postgres user";
      return false;
    }
    as = "runuser -u postgres -- ";
  }
  const std::string data = dir_ + "/data";
  const std::string log = dir_ + "/log";
  // With trust authentication no password is asked, which is why BaseUrl has none.
  ShellResult init = RunShell(as + bin_ + "/initdb --no-sync -A trust -U postgres -D " + ShellQuote(data));
  if (init.exitCode != 0) {
    whyNot_ = "initdb failed: " + init.output;
    return false;
  }
  // A few tries: the port found free may be taken by the time the server binds it.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int port = FreePort(SOCK_STREAM);
    // Tests need no durability; GB_PG_FSYNC=on keeps it for benchmarks that measure commits.
    const char* fsync = std::getenv("GB_PG_FSYNC");
    const std::string options = "-p " + std::to_string(port) + " -k " + dir_ +
                                " -c listen_addresses=127.0.0.1 -c max_connections=200 -c fsync=" +
                                (fsync != nullptr && std::string(fsync) == "on" ? "on" : "off");
    // With -w, exit code 0 means the server is ready for connections, not merely launched. The
    // options are quoted as a whole because -o takes a single argument.
    ShellResult start = RunShell(as + bin_ + "/pg_ctl -w -t 30 -D " + ShellQuote(data) + " -l " + ShellQuote(log) +
                                 " -o " + ShellQuote(options) + " start");
    if (start.exitCode == 0) {
      port_ = port;
      return true;
    }
    whyNot_ = "pg_ctl start failed: " + start.output;
  }
  return false;
}

void PostgresServer::Stop() {
  // The server must be down before its files go. Clearing both fields makes a second call do
  // nothing.
  if (port_ != 0) {
    const std::string as = ::geteuid() == 0 ? "runuser -u postgres -- " : "";
    RunShell(as + bin_ + "/pg_ctl -D " + ShellQuote(dir_ + "/data") + " -m fast -w stop");
    port_ = 0;
  }
  if (!dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    dir_.clear();
  }
}

std::string PostgresServer::BaseUrl() const {
  return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/postgres";
}

std::string PostgresServer::FreshDatabase() {
  if (!Running()) return {};
  // For process 1234 the names run t1234_1, t1234_2 and so on.
  const std::string schema = "t" + std::to_string(::getpid()) + "_" + std::to_string(++schemas_);
  PGconn* c = PQconnectdb(BaseUrl().c_str());
  PGresult* r = PQexec(c, ("CREATE SCHEMA " + schema).c_str());
  // A failed connection ends up here too: libpq then reports an error status for the query, and
  // PQfinish is still due.
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  PQclear(r);
  PQfinish(c);
  if (!ok) return {};
  // The schema is the connection's search path: every unqualified table lands in it.
  return BaseUrl() + "?options=-csearch_path%3D" + schema;
}

}  // namespace gb::test
