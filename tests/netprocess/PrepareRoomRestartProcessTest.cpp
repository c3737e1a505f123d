// End to end over ENet: `gasbound server` as its own process and two whole game clients
// waiting in the prepare room. Ben's client dies without a word (as a killed process leaves
// it) before the match starts, and a new client starts from Ben's profile: it takes his
// seat and his waiting character back, Ann never sees him leave or a second Ben appear,
// and both play the match that starts.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "app/client/GameClient.h"
#include "characters/Actor.h"
#include "content/GameScenes.h"
#include "lobby/PrepareLogic.h"
#include "match/GameRoomLogic.h"
#include "netprocess/LiveMatchFixture.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"

namespace gb::test {
namespace {

class PrepareRoomRestartProcessTest : public LiveMatchFixture {
 protected:
  PrepareRoomRestartProcessTest() : LiveMatchFixture("gb_prepare_restart") {}

  void StartServerAndClients(std::vector<std::string> names) {
    StartServer({"--resume-grace", "20"});
    for (const std::string& name : names) AddClient(name, true);
  }
  // The master (Ann) counts down long enough for Ben to come back before the match starts.
  void CountDown(float seconds) { GameScenes::Of(clients[0]->client()).countDownDuration = seconds; }
  bool InPrepareRoom(GameClient& c) {
    PrepareLogic* logic = Prepare(c);
    return logic != nullptr && logic->localPlayer;
  }
  PrepareLogic* Prepare(GameClient& c) {
    return c.SceneName() == "PrepareRoom" ? c.client().scene().FindComponent<PrepareLogic>() : nullptr;
  }
  // The characters in client c's scene that belong to player `number`.
  int CharactersOf(GameClient& c, int number) {
    int n = 0;
    for (Actor* actor : c.client().scene().FindComponents<Actor>(true)) {
      if (actor->OwnerId() == number) ++n;
    }
    return n;
  }
  std::uint32_t ViewOf(Actor& actor) { return actor.gameObject().GetComponent<NetworkView>()->ViewId(); }
  // The last client ends as a killed process leaves it: the server is told nothing.
  void KillLast() {
    ASSERT_TRUE(clients.back()->net().DropLink(1000.0));
    clients.pop_back();
    pilots.pop_back();
  }
};

TEST_F(PrepareRoomRestartProcessTest, ARestartInThePrepareRoomTakesTheSeatBackAndPlaysTheMatch) {
  StartServerAndClients({"Ann", "Ben"});
  // Long enough for the kill and the restart to happen before the match starts on a slow,
  // loaded machine.
  CountDown(30.0f);
  ASSERT_TRUE(RunUntil([&] { return InPrepareRoom(*clients[0]) && InPrepareRoom(*clients[1]); }, 60.0, true));
  const int benNumber = clients[1]->net().LocalNumber();
  const std::uint32_t benView = ViewOf(*Prepare(*clients[1])->localPlayer);
  ASSERT_TRUE(RunUntil([&] { return CharactersOf(*clients[0], benNumber) == 1; }, 10.0));

  KillLast();
  bool annSawBenLeave = false;
  clients[0]->net().playerLeftRoom.Add([&](const NetPlayer& p) { annSawBenLeave |= p.number == benNumber; });
  int annSawJoins = 0;
  clients[0]->net().playerEnteredRoom.Add([&](const NetPlayer&) { ++annSawJoins; });
  AddClient("Ben", true);
  ASSERT_TRUE(RunUntil([&] { return InPrepareRoom(*clients[1]); }, 30.0, true));
  NetClient& again = clients[1]->net();
  EXPECT_TRUE(again.ResumedAfterRestart());
  EXPECT_EQ(again.LocalNumber(), benNumber);
  EXPECT_EQ(ViewOf(*Prepare(*clients[1])->localPlayer), benView) << "the waiting character from before";
  // A second of play: no second Ben appears anywhere.
  RunUntil([] { return false; }, 1.0);
  EXPECT_EQ(CharactersOf(*clients[0], benNumber), 1);
  EXPECT_EQ(CharactersOf(*clients[1], benNumber), 1);
  EXPECT_EQ(again.PlayerList().size(), 2u);
  EXPECT_FALSE(annSawBenLeave);
  EXPECT_EQ(annSawJoins, 0);
  // He walks on in the prepare room: his moves reach Ann.
  Actor* back = Prepare(*clients[1])->localPlayer.get();
  const Vec3 to = back->transform().Position() + Vec3(2.0f, 0.0f, 0.0f);
  back->transform().SetPosition(to);
  NetworkView* onAnn = clients[0]->net().FindView(benView);
  ASSERT_NE(onAnn, nullptr);
  EXPECT_TRUE(RunUntil([&] { return glm::distance(onAnn->transform().Position(), to) < 0.5f; }, 5.0));

  // The match starts for both, with both in it.
  ASSERT_TRUE(RunUntil([&] { return InMatch(); }, 60.0));
  for (auto& c : clients) {
    EXPECT_NE(OwnCharacter(*c), nullptr) << c->Name();
    EXPECT_EQ(Logic(*c)->roster.liveCount, 2) << c->Name();
  }
}

// Alone in the room, Ann is its master when she comes back: the room's wait goes on as it
// was (no second load of the prepare room), and the match starts once Ben is there.
TEST_F(PrepareRoomRestartProcessTest, ALoneMasterRestartedInThePrepareRoomKeepsTheRoomAsItWas) {
  StartServerAndClients({"Ann"});
  ASSERT_TRUE(RunUntil([&] { return InPrepareRoom(*clients[0]); }, 60.0, true));
  const int annNumber = clients[0]->net().LocalNumber();
  const std::string room = clients[0]->net().CurrentRoom()->Name();
  const std::uint32_t annView = ViewOf(*Prepare(*clients[0])->localPlayer);

  KillLast();
  AddClient("Ann", true);
  ASSERT_TRUE(RunUntil([&] { return InPrepareRoom(*clients[0]); }, 30.0, true));
  NetClient& again = clients[0]->net();
  EXPECT_TRUE(again.ResumedAfterRestart());
  EXPECT_EQ(again.LocalNumber(), annNumber);
  EXPECT_TRUE(again.IsMasterClient());
  EXPECT_EQ(again.CurrentRoom()->Name(), room);
  EXPECT_EQ(ViewOf(*Prepare(*clients[0])->localPlayer), annView) << "the scene was not loaded again";
  RunUntil([] { return false; }, 1.0);
  EXPECT_EQ(CharactersOf(*clients[0], annNumber), 1);

  AddClient("Ben", true);
  CountDown(2.0f);
  ASSERT_TRUE(RunUntil([&] { return InMatch(); }, 60.0, true));
  EXPECT_FALSE(again.ResumedAfterRestart()) << "the match is a scene of its own";
  EXPECT_EQ(clients[1]->net().CurrentRoom()->Name(), room);
  for (auto& c : clients) EXPECT_EQ(Logic(*c)->roster.liveCount, 2) << c->Name();
}

}  // namespace
}  // namespace gb::test
