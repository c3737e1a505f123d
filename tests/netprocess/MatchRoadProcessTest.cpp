// End to end: `gasbound server` as its own process and two whole game clients over ENet,
// each logging in through its menu, through the prepare room into the same match.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/client/GameClient.h"
#include "app/client/MenuPilot.h"
#include "content/GameScenes.h"
#include "match/GameRoomLogic.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelGenerator.h"
#include "platform/net/NetClient.h"
#include "support/ChildProcess.h"
#include "support/GasboundBinary.h"

namespace gb::test {
namespace {

using Clock = std::chrono::steady_clock;

TEST(MatchRoadProcessTest, TwoClientsGoFromTheMenuIntoOneMatchWithOneSeed) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gb_road_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  Child server(
      {GasboundBinary(), "server", "--port", "0", "--db", (dir / "accounts.db").string(), "--log-level", "warning"});
  ASSERT_TRUE(server.Started());
  const std::uint16_t port = server.ListeningPort();
  ASSERT_NE(port, 0);

  std::vector<std::unique_ptr<GameClient>> clients;
  std::vector<MenuPilot> pilots;
  for (const char* name : {"Ann", "Ben"}) {
    GameClientOptions o;
    o.name = name;
    o.prefsFolder = dir / name;
    auto c = std::make_unique<GameClient>(o);
    c->UseServer("127.0.0.1", port);
    GameScenes::Of(c->client()).countDownDuration = 2.0f;
    ASSERT_TRUE(c->Start());
    clients.push_back(std::move(c));
    pilots.emplace_back(name).loginPause = 0.0f;
  }
  const auto in_match = [&] {
    for (auto& c : clients) {
      if (c->SceneName() != "GameRoom") return false;
    }
    return true;
  };
  // Real time, as ENet needs; the game's clock advances by the frame time.
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (!in_match() && Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (std::size_t i = 0; i < clients.size(); ++i) {
      clients[i]->Step(0.02f);
      // Ben logs in once Ann has her room: two joins at once would each make a room.
      if (i == 0 || clients[0]->SceneName() == "PrepareRoom") pilots[i].Step(clients[i]->client(), 0.02f);
    }
  }
  ASSERT_TRUE(in_match()) << clients[0]->SceneName() << " " << clients[1]->SceneName();
  for (int i = 0; i < 5; ++i) {
    for (auto& c : clients) c->Step(0.02f);
  }
  const int seed = GameRoomLogic::Shared(clients[0]->client()).dungeonSeed;
  EXPECT_EQ(GameRoomLogic::Shared(clients[1]->client()).dungeonSeed, seed);
  std::vector<std::string> hashes;
  for (auto& c : clients) {
    GameRoomLogic* logic = c->client().scene().FindComponent<GameRoomLogic>(true);
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(logic->links.dungeon->seed, seed);
    EXPECT_EQ(logic->PreparedPlayers().size(), 2u);
    hashes.push_back(logic->links.dungeon->Hash());
  }
  EXPECT_EQ(hashes[0], hashes[1]) << "the same level on both";
  EXPECT_EQ(clients[0]->net().CurrentRoom() != nullptr, true);
  clients.clear();
  server.Signal(SIGTERM);
  EXPECT_EQ(server.Wait(), 0);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace gb::test
