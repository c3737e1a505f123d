#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/Actor.h"
#include "match/GameRoomLogic.h"
#include "platform/net/NetClient.h"
#include "platform/render/PostProcessProfile.h"
#include "support/LogCapture.h"
#include "support/MatchRoom.h"

namespace gb::test {
namespace {

// Deals a killing hit to `victim`'s character from `shooter`'s client, as a projectile
// that touched it there would, and lets the call reach everyone.
void Kill(MatchRoom& m, Client& shooter, Client& victim, int killer_id) {
  Actor* target = m.ActorOn(shooter, victim);
  ASSERT_NE(target, nullptr);
  target->Hit(9999.0f, Actor::Normal, killer_id);
  m.room.StepFor(0.2f);
}

bool PostProcessIsDeathLook(MatchRoom& m, Client& c) {
  GameRoomLogic* logic = m.Logic(c);
  return logic->postProcessing != nullptr && logic->postProcessing->profile == logic->deathEffect;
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
  EXPECT_TRUE(PostProcessIsDeathLook(m, eve));
  EXPECT_FALSE(PostProcessIsDeathLook(m, ben));
  EXPECT_EQ(m.KillCountText(ben), "1");
  EXPECT_EQ(m.KillCountText(m.C(0)), "0");
  EXPECT_EQ(m.Logic(eve)->deadPlayers, (std::vector<std::string>{"Eve"}));
  m.room.StepFor(3.1f);
  EXPECT_FALSE(m.MessageShown(m.C(0))) << "the kill message goes after 3 s";
}

TEST(MatchRosterTest, LastTwoPlayersLoserRanksSecondWinnerFirstOnEveryClient) {
  MatchRoom m({"Ann", "Ben", "Cid"});
  m.Start();
  Client& ann = m.C(0);
  Client& ben = m.C(1);
  Client& cid = m.C(2);
  Kill(m, ann, cid, -1000);  // a monster takes Cid first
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
  EXPECT_EQ(m.Logic(ben)->playerRank, 1);
  EXPECT_FALSE(PostProcessIsDeathLook(m, ben));
  EXPECT_EQ(m.ResultRank(cid), "3") << "a dead player's panel keeps its own rank";
  EXPECT_EQ(m.Logic(cid)->deadPlayers, (std::vector<std::string>{"Cid", "Ann"}));
}

}  // namespace
}  // namespace gb::test
