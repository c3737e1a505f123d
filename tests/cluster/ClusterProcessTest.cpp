// Three `gasbound server` processes on one PostgreSQL, run as an operator runs them: any
// of them a front door, connect tokens between them, a directory that forgets a killed
// server, and the health endpoints. The servers start once for the suite.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "netprocess/WirePeer.h"
#include "server/ClusterDirectory.h"
#include "server/ConnectToken.h"
#include "support/ChildProcess.h"
#include "support/FreePort.h"
#include "support/GasboundBinary.h"
#include "support/PostgresServer.h"
#include "support/ShellCommand.h"

namespace gb::test {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// One GET; the status code and the body (0 when nothing answered).
std::pair<int, std::string> HttpGet(std::uint16_t port, const std::string& path) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return {0, {}};
  }
  const std::string request = "GET " + path + " HTTP/1.1\r\nHost: localhost\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string reply;
  char buffer[1024];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<std::size_t>(n));
  ::close(fd);
  if (reply.rfind("HTTP/1.1 ", 0) != 0) return {0, reply};
  const std::size_t body = reply.find("\r\n\r\n");
  return {std::atoi(reply.c_str() + 9), body == std::string::npos ? "" : reply.substr(body + 4)};
}

struct ServerProcess {
  std::uint16_t port = 0;
  bool listening = false;
  std::uint16_t healthPort = 0;
  std::unique_ptr<Child> child;
  std::string Address() const { return "127.0.0.1:" + std::to_string(port); }
};

class ClusterProcessTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    url_ = PostgresServer::Shared().FreshDatabase();
    if (url_.empty()) return;
    for (int i = 0; i < 3; ++i) servers_.push_back(StartServer());
  }
  static void TearDownTestSuite() {
    for (ServerProcess& s : servers_) {
      s.child->Signal(SIGTERM);
      s.child->Wait();
    }
    servers_.clear();
  }
  void SetUp() override {
    if (url_.empty()) GTEST_SKIP() << "no cluster without PostgreSQL: " << PostgresServer::Shared().WhyNot();
    for (const ServerProcess& s : servers_) ASSERT_TRUE(s.listening) << s.Address();
  }

  static ServerProcess StartServer() {
    ServerProcess s;
    s.port = FreePort(SOCK_DGRAM);
    s.healthPort = FreePort(SOCK_STREAM);
    s.child = std::make_unique<Child>(std::vector<std::string>{
        GasboundBinary(), "server", "--port", std::to_string(s.port), "--db", url_, "--advertise", s.Address(),
        "--health-port", std::to_string(s.healthPort), "--log-level", "warning"});
    s.listening = s.child->ListeningPort() == s.port;
    return s;
  }
  static std::vector<server::ListedServer> Directory() {
    std::vector<server::ListedServer> out;
    std::string error;
    EXPECT_TRUE(server::ListDirectory(url_, out, error)) << error;
    return out;
  }
  static const server::ListedServer* Listed(const std::vector<server::ListedServer>& dir, const std::string& address) {
    for (const auto& s : dir) {
      if (s.address == address) return &s;
    }
    return nullptr;
  }
  template <class F>
  static bool WaitFor(F done, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (Clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
  }
  // The key the servers took from the database on first start.
  static server::ClusterKey StoredKey() {
    server::ClusterKey key{};
    PGconn* c = PQconnectdb(url_.c_str());
    PGresult* r =
        PQexecParams(c, "SELECT value FROM meta WHERE key = 'cluster_key'", 0, nullptr, nullptr, nullptr, nullptr, 1);
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQgetlength(r, 0, 0) == 32) {
      std::copy_n(reinterpret_cast<const std::uint8_t*>(PQgetvalue(r, 0, 0)), 32, key.begin());
    }
    PQclear(r);
    PQfinish(c);
    return key;
  }
  static std::vector<std::string> MatchArgs(const ServerProcess& door, const std::string& room, int players,
                                            double countdown) {
    return {GasboundBinary(), "match",
            "--server",       door.Address(),
            "--players",      std::to_string(players),
            "--room",         room,
            "--countdown",    std::to_string(countdown),
            "--zone-delay",   "2",
            "--zone-speed",   "8",
            "--seed",         "11",
            "--log-level",    "warning"};
  }

  static inline std::string url_;
  static inline std::vector<ServerProcess> servers_;
};

TEST_F(ClusterProcessTest, TheDirectoryListsTheLiveServersAsJsonAndTheHealthEndpointsAnswer) {
  const ShellResult r = RunShell(std::string(GasboundBinary()) + " directory --db " + ShellQuote(url_));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  const json j = json::parse(r.output, nullptr, false);
  ASSERT_TRUE(j.is_object() && j.contains("servers")) << r.output;
  std::set<std::string> listed;
  for (const json& s : j["servers"]) {
    listed.insert(s.at("address").get<std::string>());
    EXPECT_TRUE(s.at("rooms").is_array());
    EXPECT_TRUE(s.at("players").is_number_integer());
    EXPECT_LT(s.at("seen").get<double>(), 6.0) << "only live servers are listed";
  }
  for (const ServerProcess& s : servers_) EXPECT_EQ(listed.count(s.Address()), 1u) << s.Address();

  struct Case {
    const char* path;
    int status;
    const char* body;
  };
  const Case cases[] = {{"/healthz", 200, "ok\n"}, {"/readyz", 200, "ready\n"}, {"/elsewhere", 404, "not found\n"}};
  for (const Case& c : cases) {
    const auto [status, body] = HttpGet(servers_[0].healthPort, c.path);
    EXPECT_EQ(status, c.status) << c.path;
    EXPECT_EQ(body, c.body) << c.path;
  }
  const ShellResult refused =
      RunShell(std::string(GasboundBinary()) + " server --port 0 --db /tmp/gb-no-cluster.db --advertise 127.0.0.1:1");
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.output.find("--advertise needs a PostgreSQL --db"), std::string::npos) << refused.output;
}

// Each run counts only its own ten bots; the twenty meet in one room on the first door's
// server and tell one story of the match.
TEST_F(ClusterProcessTest, TwoMatchRunsThroughDifferentFrontDoorsMeetInOneRoomAndAgree) {
  const std::string room = "cluster-meet";
  // The countdown leaves time for the second run's ten to arrive one after another, each
  // through a redirect, on a busy machine under the sanitizers.
  Child first(MatchArgs(servers_[0], room, 10, 40));
  // The second starts once the first's room is in the directory, so it finds it there
  // rather than racing it to make one.
  ASSERT_TRUE(WaitFor(
      [&] {
        const auto dir = Directory();
        const server::ListedServer* s = Listed(dir, servers_[0].Address());
        return s != nullptr && !s->rooms.empty();
      },
      30.0));
  Child second(MatchArgs(servers_[1], room, 10, 40));
  const std::string lineA = first.ReadLine();
  const std::string lineB = second.ReadLine();
  first.Wait(60);
  second.Wait(60);
  const json a = json::parse(lineA, nullptr, false);
  const json b = json::parse(lineB, nullptr, false);
  ASSERT_TRUE(a.is_object()) << lineA;
  ASSERT_TRUE(b.is_object()) << lineB;
  // What is judged here is the meeting and the agreement. A run may still name a fault of
  // its own beside them (on a machine so busy that the match runs slower than real time,
  // the clients' hit plausibility checks refuse hits that came late): it is shown, not judged.
  if (a.contains("fault")) std::printf("first run's own verdict: %s\n", a["fault"].dump().c_str());
  if (b.contains("fault")) std::printf("second run's own verdict: %s\n", b["fault"].dump().c_str());
  ASSERT_TRUE(a.contains("agree") && a.contains("deaths")) << lineA;
  ASSERT_TRUE(b.contains("agree") && b.contains("deaths")) << lineB;
  EXPECT_TRUE(a.at("agree").get<bool>()) << a.value("fault", "");
  EXPECT_TRUE(b.at("agree").get<bool>()) << b.value("fault", "");
  EXPECT_EQ(a.at("winner"), b.at("winner")) << "one match, one winner";
  // One match of twenty: each run met the other's ten, and both saw the same 19 deaths.
  EXPECT_EQ(a.value("foreignPlayers", 0), 10);
  EXPECT_EQ(b.value("foreignPlayers", 0), 10);
  auto deaths = [](const json& run) {
    std::set<std::pair<int, int>> out;
    for (const json& d : run.at("deaths")) out.insert({d.at("dead").get<int>(), d.at("killer").get<int>()});
    return out;
  };
  EXPECT_EQ(deaths(a).size(), 19u) << a.at("deaths").dump();
  EXPECT_EQ(deaths(a), deaths(b));
  std::set<std::string> hashes;
  for (const json* run : {&a, &b}) {
    for (const auto& [number, hash] : run->at("levelHash").items()) hashes.insert(hash.get<std::string>());
  }
  EXPECT_EQ(hashes.size(), 1u) << "every client generated the same level";
}

// Only a fresh token, sealed with the cluster's key, for this very server, admits, once.
TEST_F(ClusterProcessTest, ConnectTokensOtherThanAFreshOneForThisServerAreRefused) {
  const server::ClusterKey key = StoredKey();
  server::ClusterKey otherKey = key;
  otherKey[0] ^= 0x5a;
  server::ConnectTokens tokens(key);
  server::ConnectTokens forger(otherKey);
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  auto claims = [&](const std::string& address, std::int64_t expires) {
    server::ConnectClaims c;
    c.address = address;
    c.room = "anywhere";
    c.userId = "424242";
    c.account = "424242";
    c.gameVersion = "1.10";
    c.level = 3;
    c.expiresAt = expires;
    return c;
  };
  const std::string good = tokens.Seal(claims(servers_[0].Address(), now + 30));
  struct Case {
    const char* what;
    std::string token;
    const char* refusal;  // nullptr: admitted
  };
  const Case cases[] = {
      {"fresh", good, nullptr},
      {"the same again", good, "already used"},
      {"expired", tokens.Seal(claims(servers_[0].Address(), now - 1)), "expired"},
      {"for another server", tokens.Seal(claims(servers_[1].Address(), now + 30)), "made for another server"},
      {"another key", forger.Seal(claims(servers_[0].Address(), now + 30)), "not sealed with this cluster's key"},
      {"one bit changed", good.substr(0, 40) + (good[40] == 'A' ? 'B' : 'A') + good.substr(41),
       "not sealed with this cluster's key"},
      {"not a token", "hello", "not a connect token"},
  };
  for (const Case& c : cases) {
    WirePeer peer(servers_[0].port);
    ASSERT_TRUE(peer.PollUntil([&] { return peer.connected; })) << c.what;
    wire::Hello hello;
    hello.gameVersion = "1.10";
    hello.nickname = "Courier";
    hello.authType = 2;
    hello.authParams = {{"token", c.token}};
    peer.Send(hello);
    ASSERT_TRUE(peer.PollUntil([&] {
      return peer.Count<wire::AuthOk>() > 0 || peer.Count<wire::AuthFailed>() > 0 || peer.disconnected;
    })) << c.what;
    if (c.refusal == nullptr) {
      ASSERT_EQ(peer.Count<wire::AuthOk>(), 1) << c.what;
      EXPECT_EQ(peer.Last<wire::AuthOk>()->userId, "424242");
      EXPECT_EQ(std::get<std::int32_t>(peer.Last<wire::AuthOk>()->data.at("level")), 3);
    } else {
      ASSERT_EQ(peer.Count<wire::AuthFailed>(), 1) << c.what;
      EXPECT_NE(peer.Last<wire::AuthFailed>()->message.find(c.refusal), std::string::npos)
          << c.what << ": " << peer.Last<wire::AuthFailed>()->message;
    }
  }
}

// kill -9: no goodbye. The directory forgets the server 6 s after its last refresh, the
// front doors stop sending players there, and its players are told the link was lost.
TEST_F(ClusterProcessTest, AKilledServerLeavesTheDirectoryWithinSixSecondsAndItsPlayersAreToldWhy) {
  ServerProcess doomed = StartServer();
  ASSERT_TRUE(doomed.listening);
  const std::string group = "doomed-room";
  Child players(MatchArgs(doomed, group, 2, 300), true);
  ASSERT_TRUE(WaitFor(
      [&] {
        const auto dir = Directory();
        const server::ListedServer* s = Listed(dir, doomed.Address());
        return s != nullptr && s->players == 2;
      },
      30.0));
  // Another front door sends a player of that group there while it lives.
  auto ask = [&] {
    WirePeer peer(servers_[2].port);
    EXPECT_TRUE(peer.Login("asker-device", "Asker"));
    wire::JoinRandom join;
    join.expected = {{"ver", std::string("1.10")}, {"group", group}};
    join.expectedMaxPlayers = 20;
    peer.Send(join);
    EXPECT_TRUE(peer.PollUntil([&] { return peer.Count<wire::Redirect>() + peer.Count<wire::OperationFailed>() > 0; }));
    return peer.Count<wire::Redirect>() > 0 ? peer.Last<wire::Redirect>()->address : std::string("no redirect");
  };
  EXPECT_EQ(ask(), doomed.Address());

  doomed.child->Signal(SIGKILL);
  const auto killed = Clock::now();
  ASSERT_TRUE(WaitFor([&] { return Listed(Directory(), doomed.Address()) == nullptr; }, 10.0));
  const double gone = std::chrono::duration<double>(Clock::now() - killed).count();
  EXPECT_LE(gone, 6.0 + 0.5) << "forgotten 6 s after its last refresh (polled every 0.1 s)";
  EXPECT_EQ(ask(), "no redirect") << "no one is sent to a server that is gone";

  std::string line;
  EXPECT_TRUE(players.ReadUntil("timed out", &line)) << "the players hear why they lost the room";
  EXPECT_NE(line.find(doomed.Address()), std::string::npos) << line;
}

TEST_F(ClusterProcessTest, AServerStoppedWithSigtermLeavesTheDirectoryAtOnce) {
  ServerProcess leaving = StartServer();
  ASSERT_TRUE(leaving.listening);
  ASSERT_NE(Listed(Directory(), leaving.Address()), nullptr);
  leaving.child->Signal(SIGTERM);
  EXPECT_EQ(leaving.child->Wait(), 0);
  EXPECT_EQ(Listed(Directory(), leaving.Address()), nullptr);
}

}  // namespace
}  // namespace gb::test
