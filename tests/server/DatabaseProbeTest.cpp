// The readiness probe of the account database: a database that answers keeps it ready; one
// that refuses or never answers makes it unready, and the server loop that asks the probe
// is answered from the last answer, never made to wait for the database.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/DatabaseProbe.h"
#include "server/PgConnection.h"
#include "support/FreePort.h"
#include "support/PostgresServer.h"

namespace gb::test {
namespace {

using Clock = std::chrono::steady_clock;

bool BecomesUnreachable(const server::DatabaseProbe& probe, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (probe.Reachable()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A TCP port that takes connections and never says a word: a database that hangs.
class SilentListener {
 public:
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), n) == 0 && ::listen(fd_, 4) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) == 0) {
      port_ = ntohs(a.sin_port);
    }
  }
  ~SilentListener() { ::close(fd_); }
  std::uint16_t Port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

TEST(DatabaseProbeTest, ADatabaseThatAnswersKeepsTheServerReady) {
  const std::string url = PostgresServer::Shared().FreshDatabase();
  if (url.empty()) GTEST_SKIP() << PostgresServer::Shared().WhyNot();
  server::DatabaseProbe probe(url, 0.05);
  // Several questions asked and answered, and it stays ready through them.
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (probe.Answers() < 3 && Clock::now() < end) {
    EXPECT_TRUE(probe.Reachable());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_GE(probe.Answers(), 3);
  EXPECT_TRUE(probe.Reachable());
  // A SQLite file is never asked.
  server::DatabaseProbe local("/nonexistent/folder/accounts.db", 0.05);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(local.Answers(), 0);
  EXPECT_TRUE(local.Reachable());
}

TEST(DatabaseProbeTest, ADatabaseThatRefusesOrHangsMakesItUnreadyWithoutMakingTheCallerWait) {
  const std::uint16_t closed = FreePort(SOCK_STREAM);
  ASSERT_NE(closed, 0);
  server::DatabaseProbe refused("postgresql://gb@127.0.0.1:" + std::to_string(closed) + "/gb?connect_timeout=2", 0.05);
  EXPECT_TRUE(BecomesUnreachable(refused, 10.0)) << "nothing listens there";

  SilentListener silent;
  ASSERT_NE(silent.Port(), 0);
  server::DatabaseProbe hanging("postgresql://gb@127.0.0.1:" + std::to_string(silent.Port()) + "/gb?connect_timeout=3",
                                0.05);
  // Its first question waits for the time-out on the probe's thread; the caller gets the
  // last answer (the store was just opened) instead of waiting for this one.
  EXPECT_TRUE(hanging.Reachable());
  EXPECT_TRUE(BecomesUnreachable(hanging, 15.0)) << "a database that never answers is not ready";
}

TEST(DatabaseProbeTest, AHostThatNeverAnswersMakesItUnreadyAndDoesNotHoldUpTheServersStop) {
  // connect_timeout=0 would have libpq wait for the silent host as long as the socket lives.
  SilentListener silent;
  ASSERT_NE(silent.Port(), 0);
  auto probe = std::make_unique<server::DatabaseProbe>(
      "postgresql://gb@127.0.0.1:" + std::to_string(silent.Port()) + "/gb?connect_timeout=0", 0.05);
  EXPECT_TRUE(BecomesUnreachable(*probe, 15.0)) << "an open question past its time is no answer";
  probe.reset();  // returns: the probe's question was bounded
  SUCCEED();
}

TEST(DatabaseProbeTest, AnAnswerThatTakesTooLongIsNoAnswer) {
  const std::string url = PostgresServer::Shared().FreshDatabase();
  if (url.empty()) GTEST_SKIP() << PostgresServer::Shared().WhyNot();
  std::string error;
  auto db = server::PgConnection::Open(url, error);
  ASSERT_NE(db, nullptr) << error;
  const std::optional<server::PgResult> quick = db->ExecWithin("SELECT 1", 5.0);
  ASSERT_TRUE(quick.has_value());
  EXPECT_TRUE(quick->Ok()) << quick->Error();
  EXPECT_EQ(quick->Text(0, 0), "1");
  EXPECT_FALSE(db->ExecWithin("SELECT pg_sleep(3)", 0.3).has_value()) << "a slow answer is not waited for";
  const std::optional<server::PgResult> wrong = server::PgConnection::Open(url, error)->ExecWithin("SELEC 1", 5.0);
  ASSERT_TRUE(wrong.has_value());
  EXPECT_FALSE(wrong->Ok()) << "a refused statement is an answer, and not a good one";
}

TEST(DatabaseProbeTest, ItsOwnConnectionGetsATimeOutOfAtMostItsBound) {
  struct Case {
    std::string url, probed;
  };
  for (const Case& c : std::vector<Case>{
           {"postgresql://gb@db/accounts", "postgresql://gb@db/accounts?connect_timeout=3"},
           {"postgresql://gb@db/accounts?sslmode=require",
            "postgresql://gb@db/accounts?sslmode=require&connect_timeout=3"},
           {"postgresql://gb@db/accounts?connect_timeout=2", "postgresql://gb@db/accounts?connect_timeout=2"},
           {"postgresql://gb@db/accounts?connect_timeout=10", "postgresql://gb@db/accounts?connect_timeout=3"},
           {"postgresql://gb@db/accounts?connect_timeout=0&sslmode=disable",
            "postgresql://gb@db/accounts?connect_timeout=3&sslmode=disable"},
       }) {
    EXPECT_EQ(server::DatabaseProbe::WithConnectTimeout(c.url), c.probed) << c.url;
  }
}

}  // namespace
}  // namespace gb::test
