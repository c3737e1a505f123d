// End to end over ENet: `gasbound server` as its own process and two whole game clients in
// one match. A client whose link is cut for longer than the server takes to notice is shown
// away to the other and takes its seat and character back; once the server is killed, both
// try for their grace and then go back to the menu with the cause.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/client/GameClient.h"
#include "app/client/MenuPilot.h"
#include "characters/Actor.h"
#include "content/GameScenes.h"
#include "hud/MatchHud.h"
#include "hud/NameTags.h"
#include "match/GameRoomLogic.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "support/ChildProcess.h"
#include "support/GasboundBinary.h"

namespace gb::test {
namespace {

using Clock = std::chrono::steady_clock;

class LinkLossProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir);
    server = std::make_unique<Child>(std::vector<std::string>{
        GasboundBinary(), "server", "--port", "0", "--db", (dir / "accounts.db").string(), "--log-level", "warning"});
    ASSERT_TRUE(server->Started());
    port = server->ListeningPort();
    ASSERT_NE(port, 0);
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
        if (pilots_on && (i == 0 || clients[0]->SceneName() == "PrepareRoom")) {
          pilots[i].Step(clients[i]->client(), dt);
        }
      }
    }
    return true;
  }
  bool InMatch() {
    for (auto& c : clients) {
      GameRoomLogic* logic =
          c->SceneName() == "GameRoom" ? c->client().scene().FindComponent<GameRoomLogic>() : nullptr;
      if (logic == nullptr || !logic->local.actor) return false;
    }
    return true;
  }
  // The character this client drives, if it is its own.
  Actor* OwnCharacter(GameClient& c) {
    GameRoomLogic* logic = c.client().scene().FindComponent<GameRoomLogic>();
    if (logic == nullptr || !logic->local.actor) return nullptr;
    NetworkView* view = logic->local.actor->gameObject().GetComponent<NetworkView>();
    return view != nullptr && view->IsMine() ? logic->local.actor.get() : nullptr;
  }

  // What the name tag over a player's character says on this client.
  std::string TagStateOn(GameClient& c, int player) {
    GameRoomLogic* logic = c.client().scene().FindComponent<GameRoomLogic>();
    if (logic == nullptr || !logic->links.matchHud || !logic->links.matchHud->nameTags) return "(no tags)";
    const NameTags::Tag* tag = logic->links.matchHud->nameTags->TagOf(player);
    return tag == nullptr ? "(no tag)" : tag->stateText;
  }

  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("gb_link_" + std::to_string(getpid()));
  std::unique_ptr<Child> server;
  std::uint16_t port = 0;
  std::vector<std::unique_ptr<GameClient>> clients;
  std::vector<MenuPilot> pilots;
};

TEST_F(LinkLossProcessTest, ACutClientComesBackAndAKilledServerSendsBothToTheMenuWithTheCause) {
  ASSERT_TRUE(RunUntil([&] { return InMatch(); }, 60.0, true));
  NetClient& ann = clients[0]->net();
  NetClient& ben = clients[1]->net();
  const int benNumber = ben.LocalNumber();
  Actor* benCharacter = OwnCharacter(*clients[1]);
  ASSERT_NE(benCharacter, nullptr);
  bool annSawBenLeave = false;
  bool annSawBenAway = false;
  ann.playerLeftRoom.Add([&](const NetPlayer& p) { annSawBenLeave |= p.number == benNumber; });
  ann.playerAwayChanged.Add([&](int number, bool away) { annSawBenAway |= number == benNumber && away; });

  // Well over the server's ear for silence (6 s), also on a loaded machine: Ann sees Ben
  // away, then back.
  ASSERT_TRUE(ben.DropLink(10.0));
  ASSERT_TRUE(RunUntil([&] { return ann.IsAway(benNumber); }, 12.0));
  EXPECT_NE(ann.FindPlayer(benNumber), nullptr) << "a kept seat stays in the player list";
  RunUntil([] { return false; }, 0.2);
  // A tag is there only while the character is on Ann's screen; when it is, it says why.
  const std::string away = TagStateOn(*clients[0], benNumber);
  if (away != "(no tag)") EXPECT_EQ(away, "Reconnecting...");
  ASSERT_TRUE(RunUntil([&] { return !ben.Reconnecting(); }, 15.0));
  ASSERT_TRUE(RunUntil([&] { return !ann.IsAway(benNumber); }, 5.0));
  EXPECT_TRUE(annSawBenAway);
  const std::string back = TagStateOn(*clients[0], benNumber);
  if (back != "(no tag)") EXPECT_EQ(back, "");
  EXPECT_FALSE(annSawBenLeave);
  EXPECT_EQ(ben.LocalNumber(), benNumber);
  EXPECT_EQ(OwnCharacter(*clients[1]), benCharacter) << "the same character, still Ben's to drive";
  EXPECT_EQ(clients[1]->SceneName(), "GameRoom");

  // The server dies without a word: each client notices, tries for its grace (shortened
  // here), gives up and is back at the menu saying why.
  for (auto& c : clients) c->net().SetResumeGrace(3.0);
  server->Signal(SIGKILL);
  server->Wait();
  server.reset();
  std::vector<DisconnectCause> causes;
  for (auto& c : clients) c->net().disconnected.Add([&](DisconnectCause cause) { causes.push_back(cause); });
  ASSERT_TRUE(RunUntil([&] { return causes.size() == 2; }, 20.0));
  EXPECT_EQ(causes, (std::vector<DisconnectCause>{DisconnectCause::LinkLost, DisconnectCause::LinkLost}));
  ASSERT_TRUE(RunUntil([&] { return clients[0]->SceneName() == "Main" && clients[1]->SceneName() == "Main"; }, 5.0));
  for (auto& c : clients) {
    const std::string reason = c->net().LastDisconnect().Reason();
    EXPECT_NE(reason.find("could not be rejoined"), std::string::npos) << reason;
    EXPECT_NE(reason.find("127.0.0.1"), std::string::npos) << reason;
  }
}

}  // namespace
}  // namespace gb::test
