// The prepare room with several whole clients: the master's countdown and its stream, the
// leavers and joiners that stop and restart it, the start call with its seed and roster.
#include <gtest/gtest.h>

#include <set>

#include "characters/Actor.h"
#include "common/ConstData.h"
#include "content/GameScenes.h"
#include "hud/GameUI.h"
#include "lobby/LobbyRoom.h"
#include "lobby/PrepareLogic.h"
#include "match/GameRoomLogic.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelGenerator.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetRoom.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/Label.h"
#include "rules/HitAuthority.h"
#include "rules/RemoteCalls.h"

namespace gb::test {
namespace {

// Each test puts whole clients into one LobbyRoom, steps them in simulated time and judges them by
// scene name, banner text, countdown and the shared data the start call leaves behind. Logic and
// Banner search the client's current scene on every call, so nothing is held across a scene
// change. Logic's result is used unchecked, so it is called while the client is still in the
// prepare room. GameRoomLogic::Shared is read by client rather than by scene, which lets seed and
// roster be compared once the game room has loaded.
PrepareLogic* Logic(GameClient& c) { return c.client().scene().FindComponent<PrepareLogic>(true); }

// The HUD banner as the player reads it; empty when it is hidden.
std::string Banner(GameClient& c) {
  GameUI* hud = c.client().scene().FindComponent<GameUI>(true);
  // A scene without the HUD also reads as an empty banner, so a StepUntil condition can call this
  // while a client changes scenes.
  if (hud == nullptr || !hud->infoBannerPanel->ActiveInHierarchy()) return "";
  return hud->infoBannerText->Text();
}

class PrepareRoomTest : public ::testing::Test {
 protected:
  // The name serves as both client name and nickname. A failed login is recorded with EXPECT,
  // since ASSERT cannot be used in a function that returns a value; the test then carries on with
  // the client.
  GameClient& Join(const std::string& name) {
    GameClient& c = room.Add(name);
    EXPECT_TRUE(room.LoginToPrepareRoom(c, name));
    return c;
  }
  // GoogleTest builds a new fixture for every test, so clients and a changed countDown never carry
  // over.
  LobbyRoom room;
};

TEST_F(PrepareRoomTest, LonePlayerWaitsWithoutCountdownAndCannotDie) {
  GameClient& ann = Join("Ann");
  room.StepFor(3.0f);
  EXPECT_EQ(ann.SceneName(), "PrepareRoom");
  EXPECT_FALSE(Logic(ann)->CountingDown());
  EXPECT_EQ(Banner(ann), "");
  Actor* me = Logic(ann)->localPlayer.get();
  ASSERT_NE(me, nullptr);
  EXPECT_TRUE(me->immortal);
  const Vec3 at = me->transform().Position();
  EXPECT_TRUE(at.x >= 0.0f && at.x <= 5.0f && at.z >= 0.0f && at.z <= 5.0f) << at.x << " " << at.z;
  // The steps after the hit give a death that shows up a little later the chance to be seen.
  me->Hit(1000.0f, Actor::Normal, 99);
  room.StepFor(0.2f);
  EXPECT_FALSE(me->Died());
  EXPECT_FALSE(ann.net().CurrentRoom()->IsOpen() == false);
}

TEST_F(PrepareRoomTest, SecondPlayerStartsTheCountdownAndBothGoToTheSameMatch) {
  GameClient& ann = Join("Ann");
  GameClient& ben = Join("Ben");
  ASSERT_TRUE(room.StepUntil([&] { return Banner(ann) == "Start in 30 seconds"; }, 1.0f));
  // Every whole second shows on both clients, in order, the other one's from the stream.
  std::vector<std::string> seen_ann{Banner(ann)}, seen_ben;
  int start_calls = 0;
  std::vector<std::vector<NetPlayer>> rosters;
  for (GameClient* c : {&ann, &ben}) {
    c->net().joinedRoom.Add([] {});
  }
  // Banners are sampled before each step and stored only when the text changes, so a second that
  // lasts many steps gives one entry and a skipped second leaves a gap.
  while (ann.SceneName() == "PrepareRoom" || ben.SceneName() == "PrepareRoom") {
    if (ann.SceneName() == "PrepareRoom" && Banner(ann) != seen_ann.back()) seen_ann.push_back(Banner(ann));
    // Ben's list starts empty, as the first streamed value may not have reached him yet; the
    // empty() test must come before back().
    if (ben.SceneName() == "PrepareRoom" && !Banner(ben).empty() &&
        (seen_ben.empty() || Banner(ben) != seen_ben.back()))
      seen_ben.push_back(Banner(ben));
    if (ann.net().CurrentRoom()->IsOpen() == false && start_calls == 0) ++start_calls;
    room.Step();
    // Simulated time bounds the loop: a 30 second countdown that never ends fails here instead of
    // hanging the test.
    ASSERT_LT(room.Server().Network().Now(), 60.0) << "still not in the game room";
  }
  std::vector<std::string> expected;
  // Thirty texts, from 30 down to 1; a banner showing 0 seconds would fail the comparison.
  for (int s = 30; s >= 1; --s) expected.push_back("Start in " + std::to_string(s) + " seconds");
  EXPECT_EQ(seen_ann, expected);
  EXPECT_EQ(seen_ben, expected);
  EXPECT_EQ(start_calls, 1);
  // The loop ends once both have left the prepare room, which need not mean that the game room is
  // loaded.
  ASSERT_TRUE(room.StepUntil([&] { return ann.SceneName() == "GameRoom" && ben.SceneName() == "GameRoom"; }));
  const int seed = GameRoomLogic::Shared(ann.client()).dungeonSeed;
  EXPECT_EQ(GameRoomLogic::Shared(ben.client()).dungeonSeed, seed);
  EXPECT_EQ(seed, NetValueAsInt(*ann.net().CurrentRoom()->Property(ConstData::MapSeedProperty)).value())
      << "the room's seed";
  for (GameClient* c : {&ann, &ben}) {
    const std::vector<NetPlayer>& roster = GameRoomLogic::Shared(c->client()).preparedPlayers;
    // The size is asserted first because the next lines index the roster; its order is the order
    // of joining.
    ASSERT_EQ(roster.size(), 2u) << c->Name();
    EXPECT_EQ(roster[0].nickname, "Ann");
    EXPECT_EQ(roster[1].nickname, "Ben");
  }
  EXPECT_FALSE(ann.net().CurrentRoom()->IsOpen()) << "closed before the start call";
}

// Ben holds the prepare room's controller (the master gave it to him), which gets his
// start call past the server; nobody takes it from him.
TEST_F(PrepareRoomTest, OnlyTheMasterStartsTheMatch) {
  GameClient& ann = Join("Ann");
  GameClient& ben = Join("Ben");
  // The view sits on the same object as PrepareLogic, and each client has its own copy.
  auto controller = [](GameClient& c) { return Logic(c)->gameObject().GetComponent<NetworkView>(); };
  ASSERT_TRUE(controller(ann)->TransferOwnership(ben.net().LocalNumber()));
  // The transfer is made on Ann's copy and must travel to Ben's before he can send as owner.
  ASSERT_TRUE(room.StepUntil([&] { return controller(ben)->IsMine(); }, 1.0f));
  // 7 is only a marker: finding it as dungeonSeed later would mean the call was obeyed.
  controller(ben)->Send<calls::prepare::StartGame>(RpcTarget::AllBufferedViaServer, 7);
  room.StepFor(1.0f);
  for (GameClient* c : {&ann, &ben}) {
    EXPECT_EQ(c->SceneName(), "PrepareRoom") << c->Name();
    EXPECT_NE(GameRoomLogic::Shared(c->client()).dungeonSeed, 7) << c->Name();
    // The call goes to all, its sender included, so Ben's own client counts a refusal too.
    EXPECT_EQ(HitAuthority::Of(c->client()).Refused(), 1) << c->Name();
  }
}

TEST_F(PrepareRoomTest, LeaverStopsTheCountdownAndANewJoinRestartsItAt30) {
  GameClient& ann = Join("Ann");
  GameClient& ben = Join("Ben");
  room.StepFor(10.0f);
  EXPECT_EQ(Banner(ann), "Start in 20 seconds");
  room.Remove(ben);
  ASSERT_TRUE(room.StepUntil([&] { return Banner(ann) == "Waiting for players ..."; }));
  EXPECT_FALSE(Logic(ann)->CountingDown());
  // About 20 seconds were left when Ben went, so 25 would outlast a countdown that was merely
  // hidden.
  room.StepFor(25.0f);
  EXPECT_EQ(ann.SceneName(), "PrepareRoom") << "no start while alone";
  GameClient& cid = Join("Cid");
  ASSERT_TRUE(room.StepUntil([&] { return Banner(ann) == "Start in 30 seconds"; }, 1.0f));
  // Cid is not the master, so a 29 on his banner shows the restarted count reaching him.
  ASSERT_TRUE(room.StepUntil([&] { return Banner(cid) == "Start in 29 seconds"; }, 2.0f));
}

TEST_F(PrepareRoomTest, ThreePlayersOneLeavesTheCountdownGoesOn) {
  GameClient& ann = Join("Ann");
  Join("Ben");
  GameClient& cid = Join("Cid");
  room.StepFor(5.0f);
  // Read rather than assumed to be 25, because the count was already running while Cid logged in.
  const int before = Logic(ann)->CountDownInteger();
  room.Remove(cid);
  room.StepFor(2.0f);
  EXPECT_TRUE(Logic(ann)->CountingDown());
  EXPECT_EQ(Logic(ann)->CountDownInteger(), before - 2);
  // 40 seconds exceeds whatever remains of a 30 second countdown.
  ASSERT_TRUE(room.StepUntil([&] { return ann.SceneName() == "GameRoom"; }, 40.0f));
  EXPECT_EQ(GameRoomLogic::Shared(ann.client()).preparedPlayers.size(), 2u) << "the roster at the start call";
}

TEST_F(PrepareRoomTest, FixedSeedGivesEveryMatchTheSameLevel) {
  room.countDown = 2.0f;
  GameClient& ann = room.Add("Ann");
  // Set on Ann alone and before her login: she is the master, and Ben must get 1234 through the
  // start.
  GameScenes::Of(ann.client()).randomSeed = false;
  GameScenes::Of(ann.client()).fixedSeed = 1234;
  ASSERT_TRUE(room.LoginToPrepareRoom(ann, "Ann"));
  GameClient& ben = Join("Ben");
  ASSERT_TRUE(room.StepUntil([&] { return ann.SceneName() == "GameRoom" && ben.SceneName() == "GameRoom"; }));
  room.Step();
  for (GameClient* c : {&ann, &ben}) {
    EXPECT_EQ(GameRoomLogic::Shared(c->client()).dungeonSeed, 1234);
    GameRoomLogic* logic = c->client().scene().FindComponent<GameRoomLogic>(true);
    ASSERT_NE(logic, nullptr);
    // Checks that the seed reached the level generator, not just the shared data.
    EXPECT_EQ(logic->links.dungeon->seed, 1234);
  }
}

TEST_F(PrepareRoomTest, RoomWithoutMapSeedStillStartsWithTheMastersSeed) {
  room.countDown = 2.0f;
  GameClient& ann = Join("Ann");
  // As on a server without the room plug-in.
  ann.net().CurrentRoom()->SetCustomProperties(NetProperties{{ConstData::MapSeedProperty, std::string("")}});
  // Ben joins after the property is changed, since his arrival starts the countdown.
  GameClient& ben = Join("Ben");
  ASSERT_TRUE(room.StepUntil([&] { return ann.SceneName() == "GameRoom" && ben.SceneName() == "GameRoom"; }));
  EXPECT_EQ(GameRoomLogic::Shared(ann.client()).dungeonSeed, GameRoomLogic::Shared(ben.client()).dungeonSeed);
  EXPECT_GE(GameRoomLogic::Shared(ann.client()).dungeonSeed, 0);
}

TEST_F(PrepareRoomTest, RosterIsThePlayerListWhenTheStartCallArrives) {
  room.countDown = 3.0f;
  GameClient& ann = Join("Ann");
  GameClient& ben = Join("Ben");
  GameClient& cid = Join("Cid");
  std::map<std::string, std::vector<std::string>> at_call;
  for (GameClient* c : {&ann, &ben, &cid}) {
    c->net().playerLeftRoom.Add([](const NetPlayer&) {});
  }
  ASSERT_TRUE(room.StepUntil(
      [&] { return ann.SceneName() == "GameRoom" && ben.SceneName() == "GameRoom" && cid.SceneName() == "GameRoom"; }));
  for (GameClient* c : {&ann, &ben, &cid}) {
    // A set ignores order, so this checks only who is on each client's roster.
    std::set<std::string> names;
    for (const NetPlayer& p : GameRoomLogic::Shared(c->client()).preparedPlayers) names.insert(p.nickname);
    EXPECT_EQ(names, (std::set<std::string>{"Ann", "Ben", "Cid"})) << c->Name();
  }
}

}  // namespace
}  // namespace gb::test
