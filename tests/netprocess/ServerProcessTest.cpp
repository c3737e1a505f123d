// End to end: `gasbound server` as its own process on 127.0.0.1, real ENet, real SQLite.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "net/NetProbe.h"
#include "platform/engine/Client.h"
#include "platform/net/NetClient.h"
#include "support/ChildProcess.h"
#include "support/GasboundBinary.h"

namespace gb::test {
namespace {

using Clock = std::chrono::steady_clock;

// Ticks the clients in real time until `done` or the time-out.
bool RunUntil(std::vector<Client*> clients, const std::function<bool()>& done, double seconds = 5.0) {
  const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    for (Client* c : clients) c->Tick(0.01f);
  }
  return true;
}

std::unique_ptr<Client> MakeClient(const std::string& name, std::uint16_t port) {
  ClientOptions o;
  o.name = name;
  auto c = std::make_unique<Client>(o);
  c->scenes().Register("Empty", [](Scene&) {});
  RegisterProbeContent(*c);
  c->scenes().LoadSceneNow("Empty");
  NetClient& net = c->Get<NetClient>();
  net.UseServer("127.0.0.1", port);
  net.SetNickName(name);
  net.SetAutomaticallySyncScene(true);
  AuthValues auth;
  for (auto [k, v] : {std::pair{"user", name}, {"pass", "e2e-token-" + name}, {"version", std::string("1.10")},
                      {"platform", std::string("Linux")}, {"mode", std::string("0")}}) {
    auth.AddAuthParameter(k, v);
  }
  net.SetAuthValues(auth);
  return c;
}

TEST(ServerProcessTest, ClientsMeetOverEnetAndTheProbePasses) {
  const std::string db = (std::filesystem::temp_directory_path() / ("gb_e2e_" + std::to_string(getpid()) + ".db")).string();
  Child server({test::GasboundBinary(), "server", "--port", "0", "--db", db, "--log-level", "warning"});
  ASSERT_TRUE(server.Started());
  const std::string line = server.ReadLine();
  unsigned port = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "listening on port %u", &port), 1) << line;

  auto a = MakeClient("Alice", static_cast<std::uint16_t>(port));
  auto b = MakeClient("Bob", static_cast<std::uint16_t>(port));
  NetClient& na = a->Get<NetClient>();
  NetClient& nb = b->Get<NetClient>();
  std::vector<Client*> both{a.get(), b.get()};
  ASSERT_TRUE(na.ConnectUsingSettings("1.10"));
  ASSERT_TRUE(RunUntil(both, [&] { return na.State() == NetState::ConnectedToMaster; }));
  RoomOptions options;
  options.maxPlayers = 20;
  options.customRoomProperties["ver"] = std::string("1.10");
  options.customRoomPropertiesForLobby = {"ver"};
  options.plugins = {"GameRoomPluginV1"};
  na.CreateRoom("", options);
  ASSERT_TRUE(RunUntil(both, [&] { return na.InRoom(); }));
  na.LoadLevel("Lobby");
  ASSERT_TRUE(nb.ConnectUsingSettings("1.10"));
  ASSERT_TRUE(RunUntil(both, [&] { return nb.State() == NetState::ConnectedToMaster; }));
  nb.JoinRandomRoom(NetProperties{{"ver", std::string("1.10")}}, 20);
  ASSERT_TRUE(RunUntil(both, [&] { return nb.InRoom() && b->scene().Name() == "Lobby"; }));
  EXPECT_NE(nb.CurrentRoom()->Property("MapSeed"), nullptr);

  NetProbe* onA = a->scene().FindComponent<NetProbe>();
  NetProbe* onB = b->scene().FindComponent<NetProbe>();
  onA->view->RPC("RPCNote", RpcTarget::AllBufferedViaServer, 5);
  ASSERT_TRUE(RunUntil(both, [&] { return onA->calls.size() == 1 && onB->calls.size() == 1; }));
  EXPECT_EQ(onB->calls[0].sender, na.LocalNumber());
  ASSERT_TRUE(RunUntil(both, [&] { return onB->streamed.size() >= 3; })) << "the master's stream reaches Bob";

  // The operator's probe against the same server, as its own process.
  Child check({test::GasboundBinary(), "server", "--check", "127.0.0.1:" + std::to_string(port)});
  const std::string verdict = check.ReadLine();
  EXPECT_EQ(check.Wait(), 0) << verdict;
  EXPECT_EQ(verdict.rfind("check passed", 0), 0u) << verdict;

  nb.LeaveRoom();
  ASSERT_TRUE(RunUntil(both, [&] { return na.CurrentRoom()->PlayerCount() == 1; }));
  na.Disconnect();
  nb.Disconnect();
  RunUntil(both, [&] { return na.State() == NetState::Disconnected && nb.State() == NetState::Disconnected; });

  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(), 0) << "SIGTERM stops the server cleanly";
  EXPECT_TRUE(std::filesystem::exists(db));
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db + suffix);
}

TEST(ServerProcessTest, CheckNamesTheFailingStepWhenNoServerAnswers) {
  // A port nobody listens on: the probe's login times out and it says so.
  Child check({test::GasboundBinary(), "server", "--check", "127.0.0.1:9", "--check-timeout", "1"});
  const std::string verdict = check.ReadLine();
  EXPECT_EQ(check.Wait(15.0), 1);
  EXPECT_NE(verdict.find("check failed at step: log in"), std::string::npos) << verdict;
}

}  // namespace
}  // namespace gb::test
