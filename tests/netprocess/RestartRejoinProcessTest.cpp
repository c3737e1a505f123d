// End to end over ENet: `gasbound server` as its own process and two whole game clients in
// one match. Ben's client dies without a word (its link cut, the client gone, as a killed
// process leaves it) and a new client starts from Ben's profile: within the server's grace
// it takes Ben's seat and his own character back (the same view, his hit points, where he
// stood, his gun); past the grace it logs in afresh.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <glm/geometric.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/client/GameClient.h"
#include "app/client/MenuPilot.h"
#include "characters/Actor.h"
#include "common/KillerId.h"
#include "content/GameScenes.h"
#include "match/GameRoomLogic.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "support/ChildProcess.h"
#include "support/GasboundBinary.h"
#include "weapons/Gun.h"

namespace gb::test {
namespace {

using Clock = std::chrono::steady_clock;

class RestartRejoinProcessTest : public ::testing::Test {
 protected:
  void StartServer(const std::string& grace) {
    std::filesystem::create_directories(dir);
    server = std::make_unique<Child>(std::vector<std::string>{GasboundBinary(), "server", "--port", "0", "--db",
                                                              (dir / "accounts.db").string(), "--log-level", "warning",
                                                              "--resume-grace", grace});
    ASSERT_TRUE(server->Started());
    port = server->ListeningPort();
    ASSERT_NE(port, 0);
    for (const char* name : {"Ann", "Ben"}) AddClient(name);
  }
  void AddClient(const std::string& name) {
    GameClientOptions o;
    o.name = name;
    o.prefsFolder = dir / name;
    o.keepResumeRecord = true;
    auto c = std::make_unique<GameClient>(o);
    c->UseServer("127.0.0.1", port);
    GameScenes::Of(c->client()).countDownDuration = 2.0f;
    ASSERT_TRUE(c->Start());
    clients.push_back(std::move(c));
    pilots.emplace_back(name).loginPause = 0.0f;
  }
  void TearDown() override {
    clients.clear();
    if (server) {
      server->Signal(SIGTERM);
      server->Wait();
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  // Steps every client in real time (the game's clock keeps up with ENet's) until `done`.
  bool RunUntil(const std::function<bool()>& done, double seconds, bool pilots_on = false) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    auto last = Clock::now();
    while (!done()) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const auto now = Clock::now();
      const float dt = std::min(0.05f, std::chrono::duration<float>(now - last).count());
      last = now;
      for (std::size_t i = 0; i < clients.size(); ++i) {
        clients[i]->Step(dt);
        // Ben logs in once Ann has her room: two joins at once would each make a room.
        if (pilots_on && (i == 0 || clients[0]->SceneName() != "Main")) {
          pilots[i].Step(clients[i]->client(), dt);
        }
      }
    }
    return true;
  }
  GameRoomLogic* Logic(GameClient& c) {
    return c.SceneName() == "GameRoom" ? c.client().scene().FindComponent<GameRoomLogic>() : nullptr;
  }
  bool InMatch() {
    for (auto& c : clients) {
      GameRoomLogic* logic = Logic(*c);
      if (logic == nullptr || !logic->local.actor) return false;
    }
    return true;
  }
  // The character this client drives, if it is its own.
  Actor* OwnCharacter(GameClient& c) {
    GameRoomLogic* logic = Logic(c);
    if (logic == nullptr || !logic->local.actor) return nullptr;
    NetworkView* view = logic->local.actor->gameObject().GetComponent<NetworkView>();
    return view != nullptr && view->IsMine() ? logic->local.actor.get() : nullptr;
  }
  // Ben's client ends as a killed process leaves it: the server is told nothing.
  void KillBen() {
    ASSERT_TRUE(clients[1]->net().DropLink(1000.0));
    clients.pop_back();
    pilots.pop_back();
  }
  std::uint32_t ViewOf(Actor& actor) { return actor.gameObject().GetComponent<NetworkView>()->ViewId(); }

  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gb_restart_" + std::to_string(getpid()));
  std::unique_ptr<Child> server;
  std::uint16_t port = 0;
  std::vector<std::unique_ptr<GameClient>> clients;
  std::vector<MenuPilot> pilots;
};

TEST_F(RestartRejoinProcessTest, ARestartedClientTakesItsOwnCharacterBackWithinTheGrace) {
  StartServer("20");
  ASSERT_TRUE(RunUntil([&] { return InMatch(); }, 60.0, true));
  const int benNumber = clients[1]->net().LocalNumber();
  Actor* ben = OwnCharacter(*clients[1]);
  ASSERT_NE(ben, nullptr);
  const std::uint32_t benView = ViewOf(*ben);
  // Hurt by the gas (through the server, on every client) and moved: the profile keeps both.
  RunUntil([] { return false; }, 1.0);
  ben->Hit(25.0f, Actor::Gas, KillerId::Gas);
  const Vec3 stood = ben->transform().Position() + Vec3(1.5f, 0.0f, 0.0f);
  ben->transform().SetPosition(stood);
  ASSERT_TRUE(RunUntil([&] { return ben->hp < ben->maxHP; }, 5.0));
  const float hp = ben->hp;
  RunUntil([] { return false; }, 1.5);  // the record keeps the position at most once a second
  ASSERT_NE(ben->guns[0].get(), nullptr);
  const int gunId = ben->guns[0]->gunID;

  KillBen();
  bool annSawBenLeave = false;
  clients[0]->net().playerLeftRoom.Add([&](const NetPlayer& p) { annSawBenLeave |= p.number == benNumber; });
  AddClient("Ben");
  ASSERT_TRUE(RunUntil([&] { return OwnCharacter(*clients[1]) != nullptr; }, 30.0, true));
  NetClient& again = clients[1]->net();
  EXPECT_TRUE(again.ResumedAfterRestart());
  EXPECT_EQ(again.LocalNumber(), benNumber);
  Actor* back = OwnCharacter(*clients[1]);
  EXPECT_EQ(ViewOf(*back), benView) << "the character from before, not a new one";
  ASSERT_TRUE(RunUntil([&] { return back->hp == hp; }, 5.0)) << back->hp << " instead of " << hp;
  EXPECT_LT(glm::distance(back->transform().Position(), stood), 0.5f);
  ASSERT_NE(back->guns[0].get(), nullptr);
  EXPECT_EQ(back->guns[0]->gunID, gunId);
  EXPECT_FALSE(annSawBenLeave);
  // Ann counts one Ben, as before, and he plays on: his moves reach her.
  GameRoomLogic* annLogic = Logic(*clients[0]);
  ASSERT_NE(annLogic, nullptr);
  EXPECT_EQ(annLogic->roster.liveCount, 2);
  back->transform().SetPosition(stood + Vec3(0.0f, 0.0f, 2.0f));
  NetworkView* onAnn = clients[0]->net().FindView(benView);
  ASSERT_NE(onAnn, nullptr);
  EXPECT_TRUE(RunUntil(
      [&] { return glm::distance(onAnn->transform().Position(), stood + Vec3(0.0f, 0.0f, 2.0f)) < 0.5f; }, 5.0));
  EXPECT_EQ(Logic(*clients[1])->roster.liveCount, 2);
}

TEST_F(RestartRejoinProcessTest, PastTheGraceARestartedClientLogsInAfresh) {
  StartServer("2");
  ASSERT_TRUE(RunUntil([&] { return InMatch(); }, 60.0, true));
  const int benNumber = clients[1]->net().LocalNumber();
  KillBen();
  // The server notices the silence, keeps the seat for its grace, then removes Ben.
  bool benLeft = false;
  clients[0]->net().playerLeftRoom.Add([&](const NetPlayer& p) { benLeft |= p.number == benNumber; });
  ASSERT_TRUE(RunUntil([&] { return benLeft; }, 30.0));
  AddClient("Ben");
  ASSERT_TRUE(
      RunUntil([&] { return clients[1]->net().State() == NetState::ConnectedToMaster || clients[1]->net().InRoom(); },
               20.0, true));
  EXPECT_FALSE(clients[1]->net().ResumedAfterRestart());
  EXPECT_NE(clients[1]->SceneName(), "GameRoom");
}

}  // namespace
}  // namespace gb::test
