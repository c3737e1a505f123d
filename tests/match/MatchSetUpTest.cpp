// The match set-up that every client runs before its first frame: the items the master
// scatters, and where the characters start.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "characters/Actor.h"
#include "data/CoreDataManager.h"
#include "hud/GameUI.h"
#include "match/GameRoomLogic.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "support/MatchRoom.h"

namespace gb::test {
namespace {

// The item objects on `c`'s client, by resource, with the player number that made each.
std::multimap<std::string, int> Items(Client& c) {
  std::multimap<std::string, int> out;
  for (NetworkView* view : c.scene().FindComponents<NetworkView>(true)) {
    if (view->PrefabName().rfind("Items/", 0) == 0) out.emplace(view->PrefabName(), view->CreatorNumber());
  }
  return out;
}

TEST(MatchSetUpTest, MasterFillsAboutThreeInTenItemSpotsEveryOneOnEveryClient) {
  // 40 spots a match (two rooms of 20), five matches: 60 items expected, sd 6.5.
  int total = 0;
  std::map<std::string, int> kinds;
  for (int match = 0; match < 5; ++match) {
    MatchLevel level;
    level.rooms = {Vec3(0.0f), Vec3(20.0f, 0.0f, 0.0f)};
    level.itemSpawnsPerRoom = 20;
    MatchRoom m({"Ann" + std::to_string(match), "Ben"}, level);
    m.Start();
    m.room.StepFor(0.3f);
    const std::multimap<std::string, int> on_ann = Items(m.C(0));
    const std::multimap<std::string, int> on_ben = Items(m.C(1));
    EXPECT_EQ(on_ben, on_ann) << "the master's items, the same on every client";
    for (const auto& [resource, creator] : on_ben) {
      EXPECT_EQ(creator, m.Number(m.C(0))) << "the non-master places nothing";
      ++kinds[resource];
    }
    total += static_cast<int>(on_ann.size());
    const std::vector<std::string> table = CoreDataManager::Tables(m.C(0)).itemPrefab.GetValues();
    for (const auto& entry : on_ann) {
      EXPECT_NE(std::find(table.begin(), table.end(), entry.first), table.end()) << entry.first;
    }
  }
  EXPECT_GT(total, 60 - 20);
  EXPECT_LT(total, 60 + 20);
  // Every kind of the table is as likely: with 60 draws over the table, each shows up.
  EXPECT_GE(kinds.size(), 5u);
}

TEST(MatchSetUpTest, SingleSpawnPointStartsEveryPlayerThere) {
  MatchRoom m({"Ann", "Ben", "Cid"});  // one room, one player spawn point
  m.Start();
  const Vec3 spawn = m.Logic(m.C(0))->local.spawnPoints.at(0);
  ASSERT_EQ(m.Logic(m.C(0))->local.spawnPoints.size(), 1u);
  for (int i = 0; i < m.Count(); ++i) {
    const Vec3 at = m.Local(m.C(i))->transform().Position();
    EXPECT_LT(glm::distance(Vec3(at.x, 0.0f, at.z), Vec3(spawn.x, 0.0f, spawn.z)), 0.6f) << m.C(i).Name();
  }
}

TEST(MatchSetUpTest, SetUpHidesTheLaterPanelsAndKnowsTheRoster) {
  MatchRoom m({"Ann", "Ben"});
  m.Start();
  for (int i = 0; i < m.Count(); ++i) {
    GameRoomLogic* logic = m.Logic(m.C(i));
    EXPECT_FALSE(m.ResultShown(m.C(i)));
    EXPECT_FALSE(m.MessageShown(m.C(i)));
    EXPECT_EQ(logic->roster.playerIDs, (std::vector<int>{m.Number(m.C(0)), m.Number(m.C(1))}));
    EXPECT_EQ(logic->local.actor.get(), m.Local(m.C(i)));
  }
}

}  // namespace
}  // namespace gb::test
