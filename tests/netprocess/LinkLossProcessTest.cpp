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
#include "netprocess/LiveMatchFixture.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "support/ChildProcess.h"
#include "support/GasboundBinary.h"

namespace gb::test {
namespace {

class LinkLossProcessTest : public LiveMatchFixture {
 protected:
  LinkLossProcessTest() : LiveMatchFixture("gb_link") {}
  void SetUp() override {
    StartServer();
    for (const char* name : {"Ann", "Ben"}) AddClient(name);
  }
  // Ben logs in once Ann has her room (and never again while she plays on).
  bool MayLogIn(std::size_t i) override { return i == 0 || clients[0]->SceneName() == "PrepareRoom"; }

  // What the name tag over a player's character says on this client.
  std::string TagStateOn(GameClient& c, int player) {
    GameRoomLogic* logic = c.client().scene().FindComponent<GameRoomLogic>();
    if (logic == nullptr || !logic->links.matchHud || !logic->links.matchHud->nameTags) return "(no tags)";
    const NameTags::Tag* tag = logic->links.matchHud->nameTags->TagOf(player);
    return tag == nullptr ? "(no tag)" : tag->stateText;
  }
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
