// Against a live `gasbound server` (and a port with nothing behind it): a client of the
// room service learns why its connection ended, with the address, in the words the menu
// shows and the log keeps.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "netprocess/LiveServer.h"
#include "platform/engine/Client.h"
#include "platform/net/NetClient.h"
#include "support/ChildProcess.h"
#include "support/GasboundBinary.h"

namespace gb::test {
namespace {

// One NetClient logging in over ENet as the game does, stepped in real time.
struct LiveClient {
  Client client;
  NetClient& net = client.Get<NetClient>();
  bool ended = false;

  LiveClient(std::uint16_t port, const std::string& token, const std::string& version = "1.10") {
    net.UseServer("127.0.0.1", port);
    AuthValues auth;
    auth.AddAuthParameter("user", "Ann");
    auth.AddAuthParameter("pass", token);
    auth.AddAuthParameter("version", version);
    auth.AddAuthParameter("platform", "Linux");
    auth.AddAuthParameter("mode", "0");
    net.SetAuthValues(auth);
    net.SetNickName("Ann");
    net.disconnected.Add([this](DisconnectCause) { ended = true; });
    EXPECT_TRUE(net.ConnectUsingSettings(version));
  }
  // Runs the client's frames until `done` or `seconds` of real time.
  template <class F>
  bool RunUntil(F done, double seconds) {
    auto last = std::chrono::steady_clock::now();
    const auto end = last + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const auto now = std::chrono::steady_clock::now();
      client.Tick(std::chrono::duration<float>(now - last).count());
      last = now;
    }
    return true;
  }
  std::string Reason() const { return net.LastDisconnect().Reason(); }
};

class DisconnectCauseProcessTest : public LiveServerTest {
 protected:
  std::string At() const { return "127.0.0.1:" + std::to_string(port); }
};

TEST(DisconnectCauseNoServerTest, APortWithNothingBehindItIsNoAnswerWithTheAddressAndTheWait) {
  LiveClient c(9, "token-nobody");
  ASSERT_TRUE(c.RunUntil([&] { return c.ended; }, 10.0));
  EXPECT_EQ(c.net.LastDisconnect().cause, DisconnectCause::ConnectFailed);
  // The wait is the one measured: ENet gives up a little after its 2 s time-out.
  const std::regex expected(
      R"(no answer from 127\.0\.0\.1:9 in [2-5](\.[0-9])? s \(is the server running, is UDP open\?\))");
  EXPECT_TRUE(std::regex_match(c.Reason(), expected)) << c.Reason();
}

TEST_F(DisconnectCauseProcessTest, RefusalsNameTheirCause) {
  Start();
  struct Case {
    const char* what;
    std::string token;
    std::string version;
    DisconnectCause cause;
    std::string reason;
  };
  const Case cases[] = {
      {"wrong version", "token-old", "1.09", DisconnectCause::WrongVersion,
       "refused by " + At() + ": wrong version (client 1.09, server 1.10)"},
      {"login refused", "", "1.10", DisconnectCause::AuthFailed,
       "refused by " + At() + ": login refused (Missing device token)"},
  };
  for (const Case& k : cases) {
    LiveClient c(port, k.token, k.version);
    ASSERT_TRUE(c.RunUntil([&] { return c.ended; }, 5.0)) << k.what;
    EXPECT_EQ(c.net.LastDisconnect().cause, k.cause) << k.what;
    EXPECT_EQ(c.Reason(), k.reason) << k.what;
  }
}

TEST_F(DisconnectCauseProcessTest, AFullServerSaysSoAtOnce) {
  Start({"--max-peers", "1"});
  auto first = Peer("token-first");
  LiveClient c(port, "token-second");
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(c.RunUntil([&] { return c.ended; }, 5.0));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "told, not timed out";
  EXPECT_EQ(c.net.LastDisconnect().cause, DisconnectCause::ServerFull);
  EXPECT_EQ(c.Reason(), "refused by " + At() + ": server full");
}

TEST_F(DisconnectCauseProcessTest, AServerThatStopsTellsItsPlayers) {
  Start();
  LiveClient c(port, "token-stay");
  ASSERT_TRUE(c.RunUntil([&] { return c.net.IsConnectedAndReady(); }, 5.0));
  server->Signal(SIGTERM);
  ASSERT_TRUE(c.RunUntil([&] { return c.ended; }, 5.0));
  server->Wait();
  server.reset();
  EXPECT_EQ(c.net.LastDisconnect().cause, DisconnectCause::ShutDown);
  EXPECT_EQ(c.net.LastDisconnect().LogLine(), "Disconnected: the server at " + At() + " shut down");
}

// A server that vanishes without a word (killed): the connection times out.
TEST_F(DisconnectCauseProcessTest, AServerThatVanishesTimesOut) {
  Start();
  LiveClient c(port, "token-lost");
  ASSERT_TRUE(c.RunUntil([&] { return c.net.IsConnectedAndReady(); }, 5.0));
  server->Signal(SIGKILL);
  server->Wait();
  server.reset();
  ASSERT_TRUE(c.RunUntil([&] { return c.ended; }, 15.0));
  EXPECT_EQ(c.net.LastDisconnect().cause, DisconnectCause::TimedOut);
  EXPECT_EQ(c.Reason(), "the connection to " + At() + " timed out");
}

// A whole match on a server that stops: the bots' menus try it by the clients' rule, give
// up, and the run ends with the cause instead of waiting out its bound.
TEST_F(DisconnectCauseProcessTest, AMatchWhoseServerStopsEndsWithTheCause) {
  Start({"--log-level", "error"});
  const auto start = std::chrono::steady_clock::now();
  Child match(
      {test::GasboundBinary(), "match", "--server", At(), "--players", "2", "--countdown", "1", "--bound", "600"},
      true);
  std::string line;
  ASSERT_TRUE(match.ReadUntil("2 bot clients, server", &line));
  std::this_thread::sleep_for(std::chrono::seconds(3));
  server->Signal(SIGTERM);
  server->Wait();
  server.reset();
  ASSERT_TRUE(match.ReadUntil("gave up on the server: no answer from " + At(), &line)) << line;
  EXPECT_NE(line.find("(is the server running, is UDP open?)"), std::string::npos) << line;
  EXPECT_EQ(match.Wait(30.0), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << "ended long before its bound";
}

}  // namespace
}  // namespace gb::test
