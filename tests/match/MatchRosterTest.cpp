#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "characters/Actor.h"
#include "common/KillerId.h"
#include "match/GameRoomLogic.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetRoom.h"
#include "platform/net/NetworkView.h"
#include "platform/render/Camera.h"
#include "platform/render/PostProcessProfile.h"
#include "rules/GameLayers.h"
#include "rules/HitAuthority.h"
#include "rules/HitPlausibility.h"
#include "rules/RemoteCalls.h"
#include "rules/RoomTile.h"
#include "support/LogCapture.h"
#include "support/MatchRoom.h"

namespace gb::test {
namespace {

// Kills `victim`'s character from `shooter`'s client and lets the calls reach everyone: a
// player's kill as blasts of the shooter's grenade launcher that reached it there would (a
// hit the game's weapons could deal), any other as one call of the given killer.
void Kill(MatchRoom& m, Client& shooter, Client& victim, int killer_id) {
  Actor* target = m.ActorOn(shooter, victim);
  ASSERT_NE(target, nullptr);
  if (killer_id <= 0) {
    target->Hit(9999.0f, Actor::Normal, killer_id);
    m.room.StepFor(0.2f);
    return;
  }
  constexpr int kGrenadeLauncher = 4;
  const Actor* own = m.ActorOn(shooter, shooter);
  for (int blast = 0; blast < 3 && !target->Died(); ++blast) {
    target->Hit(55.0f, Actor::Normal, killer_id, HitSource{kGrenadeLauncher, own != nullptr ? own->VitalsSeen() : 0});
    m.room.StepFor(0.2f);
  }
}

bool PostProcessIsDeathLook(MatchRoom& m, Client& c) {
  GameRoomLogic* logic = m.Logic(c);
  return logic->links.postProcessing && logic->links.postProcessing->profile == logic->links.deathEffect;
}

TEST(MatchRosterTest, FiveAliveAndTheLocalPlayerDiesRanksFifth) {
  MatchRoom m({"Ann", "Ben", "Cid", "Dan", "Eve"});
  m.Start();
  for (int i = 0; i < m.Count(); ++i) EXPECT_EQ(m.LiveCountText(m.C(i)), "5") << m.C(i).Name();
  Client& ben = m.C(1);
  Client& eve = m.C(4);
  Kill(m, ben, eve, m.Number(ben));
  for (int i = 0; i < m.Count(); ++i) {
    Client& c = m.C(i);
    EXPECT_EQ(m.LiveCountText(c), "4") << c.Name();
    EXPECT_EQ(m.MessageText(c), "Ben killed Eve") << c.Name();
    EXPECT_TRUE(m.MessageShown(c)) << c.Name();
    EXPECT_EQ(m.ResultShown(c), &c == &eve) << c.Name() << ": only the dead player sees a result";
  }
  EXPECT_EQ(m.ResultRank(eve), "5");
  EXPECT_EQ(m.ResultTotal(eve), "5");
  EXPECT_EQ(m.ResultName(eve), "Eve");
  EXPECT_EQ(m.ResultKills(eve), "0");
  EXPECT_EQ(m.ResultExp(eve), "12.3%");
  EXPECT_EQ(m.ResultGold(eve), "1234");
  EXPECT_TRUE(PostProcessIsDeathLook(m, eve));
  EXPECT_FALSE(PostProcessIsDeathLook(m, ben));
  EXPECT_EQ(m.KillCountText(ben), "1");
  EXPECT_EQ(m.KillCountText(m.C(0)), "0");
  EXPECT_EQ(m.Logic(eve)->result.deadPlayers, (std::vector<std::string>{"Eve"}));
  m.room.StepFor(3.1f);
  EXPECT_FALSE(m.MessageShown(m.C(0))) << "the kill message goes after 3 s";
}

TEST(MatchRosterTest, LastTwoPlayersLoserRanksSecondWinnerFirstOnEveryClient) {
  MatchRoom m({"Ann", "Ben", "Cid"});
  m.Start();
  Client& ann = m.C(0);
  Client& ben = m.C(1);
  Client& cid = m.C(2);
  Kill(m, cid, cid, -1000);  // a monster takes Cid first: its shots hurt on Cid's own client
  EXPECT_EQ(m.MessageText(ben), "(Monster) killed Cid");
  EXPECT_EQ(m.ResultRank(cid), "3");
  Kill(m, ben, ann, m.Number(ben));
  for (Client* c : {&ann, &ben, &cid}) {
    EXPECT_EQ(m.LiveCountText(*c), "1") << c->Name();
    EXPECT_EQ(m.MessageText(*c), "Ben killed Ann") << c->Name();
  }
  EXPECT_TRUE(m.ResultShown(ann));
  EXPECT_EQ(m.ResultRank(ann), "2");
  EXPECT_TRUE(PostProcessIsDeathLook(m, ann));
  EXPECT_TRUE(m.ResultShown(ben));
  EXPECT_EQ(m.ResultRank(ben), "1");
  EXPECT_EQ(m.ResultName(ben), "Ben");
  EXPECT_EQ(m.ResultTotal(ben), "3");
  EXPECT_EQ(m.ResultKills(ben), "1") << "the monster's kill is not his";
  EXPECT_EQ(m.ResultExp(ben), "12.3%");
  EXPECT_EQ(m.ResultGold(ben), "1234");
  EXPECT_EQ(m.Logic(ben)->result.playerRank, 1);
  EXPECT_FALSE(PostProcessIsDeathLook(m, ben));
  EXPECT_EQ(m.ResultRank(cid), "3") << "a dead player's panel keeps its own rank";
  EXPECT_EQ(m.Logic(cid)->result.deadPlayers, (std::vector<std::string>{"Cid", "Ann"}));
}

// Ann and Ben, the last two, shoot each other dead in one frame (each hit sent from its
// shooter's client before either hears of the other): the kill the server relays first
// decides the match on every client, the other lands on the winner after the end and is
// not applied, and nothing hurts the winner after that (the gas, a monster). No draw.
TEST(MatchRosterTest, OfTwoKillsAtOnceTheFirstRelayedStandsAndNothingHurtsTheWinnerAfter) {
  MatchRoom m({"Ann", "Ben", "Cid"});
  m.Start();
  Client& ann = m.C(0);
  Client& ben = m.C(1);
  Client& cid = m.C(2);
  Kill(m, cid, cid, -1000);
  constexpr int kGrenadeLauncher = 4;
  for (int blast = 0; blast < 2; ++blast) {
    m.ActorOn(ann, ben)->Hit(55.0f, Actor::Normal, m.Number(ann),
                             HitSource{kGrenadeLauncher, m.ActorOn(ann, ann)->VitalsSeen()});
    m.ActorOn(ben, ann)->Hit(55.0f, Actor::Normal, m.Number(ben),
                             HitSource{kGrenadeLauncher, m.ActorOn(ben, ben)->VitalsSeen()});
  }
  m.room.StepFor(0.3f);
  // Ann's client sends first and the server relays in arrival order: both of Ann's blasts,
  // then Ben's, which land on the winner after the end.
  for (Client* c : {&ann, &ben, &cid}) {
    EXPECT_FALSE(m.ActorOn(*c, ann)->Died()) << c->Name();
    EXPECT_FLOAT_EQ(m.ActorOn(*c, ann)->hp, 100.0f) << c->Name();
    EXPECT_TRUE(m.ActorOn(*c, ben)->Died()) << c->Name();
    EXPECT_EQ(m.LiveCountText(*c), "1") << c->Name();
    EXPECT_TRUE(HitAuthority::Of(*c).MatchDecided()) << c->Name();
  }
  EXPECT_EQ(m.ResultRank(ann), "1");
  EXPECT_EQ(m.ResultRank(ben), "2");
  // After the end: Ann's own gas and a monster's shot on her client change nothing anywhere.
  m.ActorOn(ann, ann)->Hit(60.0f, Actor::Gas, KillerId::Gas);
  m.ActorOn(ann, ann)->Hit(60.0f, Actor::Normal, -1000);
  m.room.StepFor(0.3f);
  for (Client* c : {&ann, &ben, &cid}) {
    EXPECT_FLOAT_EQ(m.ActorOn(*c, ann)->hp, 100.0f) << c->Name() << ": the winner stays standing";
    EXPECT_EQ(HitPlausibility::Of(*c).Refused(), 0) << c->Name();
  }
  EXPECT_EQ(m.ResultRank(ann), "1");
}

}  // namespace
}  // namespace gb::test

namespace gb::test {
namespace {

// Records the die events one client raises.
struct DeathLog {
  explicit DeathLog(Client& c) : client(c) {
    handle = Actor::Events(c).DieEventDelegate.Add([this](int killer, int dead) { deaths.push_back({killer, dead}); });
  }
  ~DeathLog() { Actor::Events(client).DieEventDelegate.Remove(handle); }
  struct Death {
    int killer;
    int dead;
  };
  Client& client;
  EventHandle handle;
  std::vector<Death> deaths;
};

TEST(MatchRosterTest, PlayerWhoNeverLoadsIsCountedOutAndRemovedWhenItAppears) {
  MatchRoom m({"Ann", "Ben", "Cid"});
  m.holdBack.insert("Cid");
  m.Start();
  Client& ann = m.C(0);
  Client& ben = m.C(1);
  Client& cid = m.C(2);
  m.room.StepFor(29.0f, 0.05f);
  for (Client* c : {&ann, &ben}) {
    EXPECT_TRUE(m.Logic(*c)->CheckPlayerAlive(m.Number(cid))) << "still waited for on " << c->Name();
  }
  EXPECT_EQ(m.LiveCountText(ann), "3");
  m.room.StepFor(1.5f);  // the master's 30 s have run out
  EXPECT_EQ(m.LiveCountText(ann), "2") << "the master recounts at once";
  for (Client* c : {&ann, &ben, &cid}) {
    EXPECT_FALSE(m.Logic(*c)->CheckPlayerAlive(m.Number(cid))) << c->Name();
    EXPECT_TRUE(m.Logic(*c)->CheckPlayerAlive(m.Number(ben))) << c->Name();
  }
  DeathLog annDeaths(ann), benDeaths(ben), cidDeaths(cid);
  Actor* late = m.MakeCharacter(cid);
  ASSERT_NE(late, nullptr);
  m.room.StepFor(0.5f);
  for (DeathLog* log : {&annDeaths, &benDeaths, &cidDeaths}) {
    ASSERT_EQ(log->deaths.size(), 1u) << log->client.Name() << ": one death, however many clients removed it";
    EXPECT_EQ(log->deaths[0].killer, -3);
    EXPECT_EQ(log->deaths[0].dead, m.Number(cid));
    Client& c = log->client;
    EXPECT_TRUE(m.ActorOn(c, cid)->Died()) << c.Name();
    EXPECT_EQ(m.MessageText(c), "(VOID) killed Cid") << c.Name();
    EXPECT_EQ(m.LiveCountText(c), "2") << c.Name();
  }
  EXPECT_TRUE(m.ResultShown(cid));
  EXPECT_FALSE(m.ResultShown(ann));
  m.room.StepFor(1.0f);
  EXPECT_TRUE(m.Local(cid)->Died()) << "a character removed at its creation stays dead";
  EXPECT_EQ(m.room.Server().Core().Counters().TotalRefused(), 0u)
      << "Cid's own removal, sent while his character was created, reached the room after its creation";
}

TEST(MatchRosterTest, ClientThatArrivesAfterTheCountOutStillGetsIt) {
  MatchRoom m({"Ann", "Ben", "Cid"});
  m.Start();
  Client& ann = m.C(0);
  m.room.StepFor(30.5f, 0.05f);
  // Dan comes into the room after the wait ended; he was never in the roster.
  Client& dan = m.room.AddClient("Dan");
  // His own snapshot, taken as he joins and before the room's scene loads, holds everyone.
  m.Net(dan).joinedRoom.Add([&] { GameRoomLogic::AddPlayersAtPrepare(dan); });
  ASSERT_TRUE(m.room.ConnectAndJoin(dan));
  ASSERT_TRUE(m.room.StepUntil([&] { return m.InGameRoom(dan) && m.Local(dan) != nullptr; }));
  m.room.StepFor(0.5f);
  GameRoomLogic* danLogic = m.Logic(dan);
  EXPECT_FALSE(danLogic->CheckPlayerAlive(m.Number(dan)))
      << "the kept count-out call reached Dan's controller, whose own character had not joined yet";
  EXPECT_TRUE(danLogic->CheckPlayerAlive(m.Number(ann)));
  for (int i = 0; i < 3; ++i) {
    Actor* copy = m.ActorOn(m.C(i), dan);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->Died()) << m.C(i).Name() << ": Dan is not in the roster";
    EXPECT_EQ(m.MessageText(m.C(i)), "(VOID) killed Dan");
    EXPECT_EQ(m.LiveCountText(m.C(i)), "3");
  }
}

TEST(MatchRosterTest, RemovalIsTakenOnlyWhereTheOwnRosterCountsThePlayerOut) {
  MatchRoom m({"Ann", "Ben", "Cid"});
  m.Start();
  Client& ann = m.C(0);
  Client& ben = m.C(1);
  Client& cid = m.C(2);
  DeathLog annDeaths(ann), benDeaths(ben), cidDeaths(cid);
  LogCapture log;
  // Ben's client claims the controller removed Cid, whom every roster still counts in.
  m.ActorOn(ben, cid)->Hit(9999.0f, Actor::Normal, KillerId::NotJoined);
  m.room.StepFor(0.3f);
  for (DeathLog* deaths : {&annDeaths, &benDeaths, &cidDeaths}) {
    Client& c = deaths->client;
    EXPECT_TRUE(deaths->deaths.empty()) << c.Name();
    EXPECT_FALSE(m.ActorOn(c, cid)->Died()) << c.Name();
    EXPECT_EQ(m.LiveCountText(c), "3") << c.Name();
    EXPECT_EQ(HitAuthority::Of(c).Refused(), 1) << c.Name();
  }
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "killer id -3"), 3);
}

// The master's announcements are taken from the master alone (a count-out lets removals,
// -3, through): here Ben holds the controller (the master gave it to him), which gets his
// calls past the server.
TEST(MatchRosterTest, TheMastersAnnouncementsAreTakenOnlyFromTheMaster) {
  MatchRoom m({"Ann", "Ben", "Cid"});
  m.holdBack.insert("Cid");
  m.Start();
  Client& ann = m.C(0);
  Client& ben = m.C(1);
  Client& cid = m.C(2);
  auto controller = [&](Client& c) { return m.Logic(c)->gameObject().GetComponent<NetworkView>(); };
  ASSERT_TRUE(controller(ann)->TransferOwnership(m.Number(ben)));
  ASSERT_TRUE(m.room.StepUntil([&] { return controller(ben)->IsMine(); }));
  for (Client* c : {&ann, &ben, &cid}) ASSERT_NE(m.Tile(*c, 1), nullptr);
  LogCapture log;
  controller(ben)->Send<calls::match::KillAllNotJoinedPlayers>(RpcTarget::AllBuffered);
  controller(ben)->Send<calls::match::DangerRoom>(RpcTarget::All, 1, false);
  m.room.StepFor(0.3f);
  for (Client* c : {&ann, &ben, &cid}) {
    EXPECT_TRUE(m.Logic(*c)->CheckPlayerAlive(m.Number(cid))) << c->Name() << " still waits for Cid";
    EXPECT_FALSE(m.Tile(*c, 1)->IsDanger()) << c->Name();
    EXPECT_EQ(HitAuthority::Of(*c).Refused(), 2) << c->Name();
  }
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, std::string(calls::match::KillAllNotJoinedPlayers::kName) +
                                                       " refused: sent by player 2"),
            3);
  // So Cid, once he comes, plays.
  ASSERT_NE(m.MakeCharacter(cid), nullptr);
  m.room.StepFor(0.3f);
  for (Client* c : {&ann, &ben, &cid}) EXPECT_FALSE(m.ActorOn(*c, cid)->Died()) << c->Name();
}

TEST(MatchRosterTest, TheRosterIsTheMatchsOwnAndADeathAfterTheCameraWentIsSafe) {
  MatchRoom m({"Ann", "Ben", "Cid"});
  m.Start();
  Client& ann = m.C(0);
  Client& ben = m.C(1);
  Client& cid = m.C(2);
  // A new snapshot while the match runs (the next match's, or a reordered player list)
  // must not move this match's flags onto other players.
  GameRoomLogic::Shared(ann).preparedPlayers = {m.Net(cid).LocalPlayer()};
  GameRoomLogic::Shared(ben).preparedPlayers.clear();
  // Ben's camera goes before his character dies (the scene tears down in any order).
  GameRoomLogic* benLogic = m.Logic(ben);
  ASSERT_TRUE(benLogic->links.playerCamera);
  ben.scene().Destroy(&benLogic->links.playerCamera->gameObject());
  m.room.StepFor(0.1f);
  EXPECT_FALSE(benLogic->links.postProcessing) << "the handle saw its camera go";
  Kill(m, cid, ben, m.Number(cid));
  for (Client* c : {&ann, &ben, &cid}) {
    EXPECT_FALSE(m.Logic(*c)->CheckPlayerAlive(m.Number(ben))) << c->Name();
    EXPECT_TRUE(m.Logic(*c)->CheckPlayerAlive(m.Number(ann))) << c->Name();
    EXPECT_TRUE(m.Logic(*c)->CheckPlayerAlive(m.Number(cid))) << c->Name();
    EXPECT_EQ(m.LiveCountText(*c), "2") << c->Name();
  }
  EXPECT_EQ(m.ResultRank(ben), "3");
}

TEST(MatchRosterTest, MasterLeavingDuringTheWaitHandsOnTheStreamedWholeSeconds) {
  MatchRoom m({"Ann", "Ben", "Cid", "Dan"});
  m.holdBack.insert("Dan");
  m.Start();
  Client& ann = m.C(0);
  Client& ben = m.C(1);
  Client& cid = m.C(2);
  m.room.StepFor(10.3f, 0.05f);
  const float annTimer = m.Logic(ann)->clock.waitTimer;
  const float benTimer = m.Logic(ben)->clock.waitTimer;
  EXPECT_EQ(benTimer, std::ceil(benTimer)) << "the others hold whole seconds";
  EXPECT_GE(benTimer, annTimer);
  EXPECT_LE(benTimer - annTimer, 1.2f);
  // The match's room is closed (the prepare room closes it): Ann's road leads elsewhere.
  m.Net(ann).CurrentRoom()->SetIsOpen(false);
  m.Logic(ann)->NextMatch();
  ASSERT_TRUE(m.room.StepUntil([&] { return m.Net(ben).IsMasterClient(); }));
  for (Client* c : {&ben, &cid}) {
    EXPECT_FALSE(m.Logic(*c)->CheckPlayerAlive(m.Number(ann))) << "flagged at once on " << c->Name();
    EXPECT_EQ(m.LiveCountText(*c), "3") << "Ben, Cid and the awaited Dan";
  }
  // Ben goes on from his last whole second and counts Dan out when it has run down.
  // (He has counted down for a frame since he took over.)
  const float handedOver = m.Logic(ben)->clock.waitTimer;
  EXPECT_NEAR(handedOver, std::round(handedOver), 0.05f);
  m.room.StepFor(std::round(handedOver) - 0.5f, 0.05f);
  EXPECT_TRUE(m.Logic(ben)->CheckPlayerAlive(m.Number(m.C(3))));
  m.room.StepFor(1.0f);
  EXPECT_FALSE(m.Logic(ben)->CheckPlayerAlive(m.Number(m.C(3))));
  EXPECT_FALSE(m.Logic(cid)->CheckPlayerAlive(m.Number(m.C(3))));
  EXPECT_EQ(m.LiveCountText(ben), "2");
  EXPECT_NE(ann.scene().Name(), "GameRoom") << "Ann went on to a room of her own";
}

TEST(MatchRosterTest, KillerAndVictimNames) {
  MatchRoom m({"Ann", "Ben", "Cid"});
  m.Start();
  Client& ann = m.C(0);
  GameRoomLogic* logic = m.Logic(ann);
  const int ben = m.Number(m.C(1));
  struct Case {
    int killer;
    int dead;
    std::string message;
  };
  const std::vector<Case> cases{
      {ben, ben, "Ben killed Ben"},          // own grenade
      {-1, ben, "(VOID) killed Ben"},        // gas
      {-2, ben, "(VOID) killed Ben"},        // fell below the level
      {-3, ben, "(VOID) killed Ben"},        // removed by the controller
      {-1000, ben, "(Monster) killed Ben"},  // monster ids are -1000 and below
      {-1234, ben, "(Monster) killed Ben"}, {-999, ben, "(VOID) killed Ben"},
      {77, ben, "(VOID) killed Ben"},    // not in the room
      {ben, 77, "Ben killed (Noname)"},  // the victim has left
  };
  for (const Case& c : cases) {
    logic->PlayerKilled(c.killer, c.dead);
    EXPECT_EQ(m.MessageText(ann), c.message);
  }
}

TEST(MatchRosterTest, LeavingPlayersLaterDeathNamesNoname) {
  MatchRoom m({"Ann", "Ben", "Cid"});
  m.Start();
  Client& ann = m.C(0);
  Client& cid = m.C(2);
  const int cidNumber = m.Number(cid);
  m.room.RemoveClient(cid);  // his connection goes
  ASSERT_TRUE(m.room.StepUntil([&] { return m.Net(ann).PlayerList().size() == 2; }));
  EXPECT_FALSE(m.Logic(ann)->CheckPlayerAlive(cidNumber));
  EXPECT_EQ(m.LiveCountText(ann), "2");
  EXPECT_FALSE(m.MessageShown(ann)) << "leaving is not a kill";
  // A death record that comes after the victim has gone from the player list.
  m.Logic(ann)->PlayerKilled(m.Number(ann), cidNumber);
  EXPECT_EQ(m.MessageText(ann), "Ann killed (Noname)");
}

TEST(MatchRosterTest, NothingIsShownAfterNextMatchAndTheRoadLeadsToANewPrepareRoom) {
  MatchRoom m({"Ann", "Ben", "Cid"});
  m.Start();
  // As after the prepare room's start call: the match's room takes nobody new.
  m.Net(m.C(0)).CurrentRoom()->SetIsOpen(false);
  m.room.StepFor(0.1f);
  Client& ben = m.C(1);
  GameRoomLogic* logic = m.Logic(ben);
  logic->NextMatch();
  ASSERT_TRUE(m.room.StepUntil([&] { return !m.Net(ben).InRoom(); }));
  EXPECT_FALSE(m.MessageShown(ben));
  EXPECT_FALSE(m.ResultShown(ben));
  EXPECT_EQ(m.Local(ben), nullptr) << "his character went with the room";
  logic->PlayerKilled(1, 3);
  EXPECT_FALSE(m.MessageShown(ben));
  EXPECT_EQ(logic->result.deadPlayers.size(), 0u);
  // Back on the master server he joins no closed room: he makes his own and, as its
  // master, takes it to the prepare room.
  ASSERT_TRUE(m.room.StepUntil([&] { return ben.scene().Name() == "PrepareRoom"; }));
  EXPECT_TRUE(m.Net(ben).IsMasterClient());
  EXPECT_EQ(m.Net(ben).PlayerList().size(), 1u);
  EXPECT_NE(m.Net(ben).CurrentRoom()->Name(), m.Net(m.C(0)).CurrentRoom()->Name());
}

TEST(MatchRosterTest, LonePlayerWinsAtTheEndOfTheWait) {
  MatchRoom m({"Ann"});
  m.Start();
  Client& ann = m.C(0);
  m.room.StepFor(1.0f);
  EXPECT_FALSE(m.ResultShown(ann)) << "the create event's recount came before the character was handed over";
  m.room.StepFor(29.5f, 0.05f);
  EXPECT_TRUE(m.ResultShown(ann));
  EXPECT_EQ(m.ResultRank(ann), "1");
  EXPECT_EQ(m.ResultTotal(ann), "1");
}

}  // namespace
}  // namespace gb::test
