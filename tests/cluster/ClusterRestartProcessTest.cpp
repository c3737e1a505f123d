// Two `gasbound server` processes on one PostgreSQL, and whole game clients: Ben comes in
// through the second server's front door, which sends him to the room Ann waits in on the
// first. His seat is there, so that is where he takes it back: after a lost link, and after
// his process was killed and started again from his profile (still pointed at the front door).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/GameScenes.h"
#include "match/LocalCharacter.h"
#include "netprocess/LiveMatchFixture.h"
#include "platform/net/NetClient.h"
#include "server/ClusterDirectory.h"
#include "support/ChildProcess.h"
#include "support/FreePort.h"
#include "support/GasboundBinary.h"
#include "support/PostgresServer.h"

namespace gb::test {
namespace {

class ClusterRestartProcessTest : public LiveMatchFixture {
 protected:
  ClusterRestartProcessTest() : LiveMatchFixture("gb_cluster_restart") {}

  void SetUp() override {
    std::filesystem::create_directories(dir);
    url = PostgresServer::Shared().FreshDatabase();
    if (url.empty()) GTEST_SKIP() << "no cluster without PostgreSQL: " << PostgresServer::Shared().WhyNot();
    for (int i = 0; i < 2; ++i) StartClusterServer();
  }
  void TearDown() override {
    clients.clear();
    for (auto& s : servers) {
      if (!s) continue;
      s->Signal(SIGTERM);
      s->Wait();
    }
    LiveMatchFixture::TearDown();
  }
  void StartClusterServer() {
    const std::uint16_t p = FreePort(SOCK_DGRAM);
    servers.push_back(std::make_unique<Child>(
        std::vector<std::string>{GasboundBinary(), "server", "--port", std::to_string(p), "--db", url, "--advertise",
                                 Address(p), "--resume-grace", "20", "--log-level", "warning"}));
    ASSERT_EQ(servers.back()->ListeningPort(), p);
    ports.push_back(p);
  }
  static std::string Address(std::uint16_t p) { return "127.0.0.1:" + std::to_string(p); }
  // A client of server i's front door.
  void AddClientAt(std::size_t i, const std::string& name) {
    port = ports[i];
    AddClient(name, true);
  }
  bool Waiting(GameClient& c) { return c.SceneName() == "PrepareRoom" && LocalCharacter::FindOwn(c.client()); }
  // The directory lists a room on server i (the front doors match players into it).
  bool Listed(std::size_t i) {
    std::vector<server::ListedServer> dir;
    std::string error;
    if (!server::ListDirectory(url, dir, error)) return false;
    for (const auto& s : dir) {
      if (s.address == Address(ports[i]) && !s.rooms.empty()) return true;
    }
    return false;
  }

  std::string url;
  std::vector<std::unique_ptr<Child>> servers;
  std::vector<std::uint16_t> ports;
};

TEST_F(ClusterRestartProcessTest, ASeatReachedThroughARedirectIsTakenBackOnTheServerThatHoldsIt) {
  AddClientAt(0, "Ann");
  // Ann waits alone long enough for all of it.
  GameScenes::Of(clients[0]->client()).countDownDuration = 120.0f;
  ASSERT_TRUE(RunUntil([&] { return Waiting(*clients[0]); }, 60.0, true));
  ASSERT_TRUE(RunUntil([&] { return Listed(0); }, 20.0));
  AddClientAt(1, "Ben");
  ASSERT_TRUE(RunUntil([&] { return Waiting(*clients[1]); }, 60.0, true));
  ASSERT_EQ(clients[1]->net().Address(), Address(ports[0])) << "sent on to Ann's server";
  const int benNumber = clients[1]->net().LocalNumber();
  bool annSawBenLeave = false;
  clients[0]->net().playerLeftRoom.Add([&](const NetPlayer& p) { annSawBenLeave |= p.number == benNumber; });

  // A lost link: the seat is asked for where it is, not at the front door.
  bool back = false;
  clients[1]->net().reconnected.Add([&] { back = true; });
  ASSERT_TRUE(clients[1]->net().DropLink(1.0));
  ASSERT_TRUE(RunUntil([&] { return back || !clients[1]->net().InRoom(); }, 20.0));
  EXPECT_TRUE(back) << clients[1]->net().LastDisconnect().LogLine();

  // A killed process: the next one, pointed at the front door again, takes the seat back there.
  ASSERT_TRUE(clients[1]->net().DropLink(1000.0));
  clients.pop_back();
  pilots.pop_back();
  AddClientAt(1, "Ben");
  ASSERT_TRUE(RunUntil([&] { return Waiting(*clients[1]); }, 30.0, true));
  NetClient& again = clients[1]->net();
  EXPECT_TRUE(again.ResumedAfterRestart());
  EXPECT_EQ(again.LocalNumber(), benNumber);
  EXPECT_EQ(again.Address(), Address(ports[0]));
  EXPECT_EQ(again.PlayerList().size(), 2u);
  EXPECT_FALSE(annSawBenLeave);

  // The seat's server is gone when Ben starts again: he logs in at his front door instead.
  ASSERT_TRUE(again.DropLink(1000.0));
  clients.pop_back();
  pilots.pop_back();
  servers[0]->Signal(SIGKILL);
  servers[0]->Wait();
  servers[0].reset();
  AddClientAt(1, "Ben");
  ASSERT_TRUE(RunUntil([&] { return clients[1]->net().IsConnectedAndReady(); }, 30.0, true))
      << clients[1]->net().LastDisconnect().LogLine();
  EXPECT_EQ(clients[1]->net().Address(), Address(ports[1]));
  EXPECT_FALSE(clients[1]->net().ResumedAfterRestart());
}

}  // namespace
}  // namespace gb::test
