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
#include "netprocess/LiveMatchFixture.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "support/ChildProcess.h"
#include "support/GasboundBinary.h"
#include "weapons/Gun.h"

namespace gb::test {
namespace {

class RestartRejoinProcessTest : public LiveMatchFixture {
 protected:
  RestartRejoinProcessTest() : LiveMatchFixture("gb_restart") {}
  void StartServer(const std::string& grace) {
    LiveMatchFixture::StartServer({"--resume-grace", grace});
    for (const char* name : {"Ann", "Ben"}) AddClient(name, true);
  }
  // Ben's client ends as a killed process leaves it: the server is told nothing.
  void KillBen() {
    ASSERT_TRUE(clients[1]->net().DropLink(1000.0));
    clients.pop_back();
    pilots.pop_back();
  }
  std::uint32_t ViewOf(Actor& actor) { return actor.gameObject().GetComponent<NetworkView>()->ViewId(); }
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
  AddClient("Ben", true);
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
  AddClient("Ben", true);
  ASSERT_TRUE(
      RunUntil([&] { return clients[1]->net().State() == NetState::ConnectedToMaster || clients[1]->net().InRoom(); },
               20.0, true));
  EXPECT_FALSE(clients[1]->net().ResumedAfterRestart());
  EXPECT_NE(clients[1]->SceneName(), "GameRoom");
}

}  // namespace
}  // namespace gb::test
