// Each personality in a small room of two clients, playing through its own client with a
// BotController: an offensive bot hurts the player it finds, every bot walks out of a
// warned room, and a hider is still alive when the gas holds most rooms.
#include <gtest/gtest.h>

#include <string>

#include "bots/BotController.h"
#include "characters/Actor.h"
#include "match/GameRoomLogic.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "rules/RoomTile.h"
#include "support/MatchRoom.h"

namespace gb {
namespace {

using P = BotTraits::Personality;

test::MatchLevel Seeded() {
  test::MatchLevel level;
  level.seed = 9;
  return level;
}

// Ann is the bot; Ben is a person who does nothing.
class BotPersonalityTest : public ::testing::Test {
 protected:
  BotPersonalityTest() : match({"Ann", "Ben"}, Seeded()) {}

  void Start(P personality, std::function<void(GameRoomLogic&)> configure = {}) {
    match.configure = std::move(configure);
    match.Start();
    match.room.StepFor(0.2f);
    bot = &BotController::Attach(match.C(0), BotTraits::For(personality, 4), 17);
  }
  Actor* Ann() { return match.Local(match.C(0)); }
  Actor* Ben() { return match.Local(match.C(1)); }
  // Puts a character somewhere on its owner's client; the others follow its stream.
  void Place(Actor* actor, const Vec3& at) { actor->transform().SetPosition(at); }
  RoomTile* RoomOf(Client& viewer, Actor* actor) {
    GameRoomLogic* logic = match.Logic(viewer);
    for (const Ref<RoomTile>& tile : logic->zone.tiles) {
      if (tile && tile == actor->currentRoom) return tile.get();
    }
    return nullptr;
  }

  test::MatchRoom match;
  BotController* bot = nullptr;
};

TEST_F(BotPersonalityTest, AnOffensiveBotHurtsThePlayerItFinds) {
  Start(P::Offensive);
  // Its looting after the drop first; then Ben stands three steps from Ann, in her room.
  match.room.StepFor(12.0f);
  const Vec3 near = Ann()->transform().Position() + Vec3(3.0f, 0.0f, 0.0f);
  Place(Ben(), near);
  const float hp = Ben()->hp;
  match.room.StepFor(8.0f);
  EXPECT_LT(Ben()->hp, hp) << "Ann fought (goal " << BotBrain::GoalName(bot->brain().CurrentGoal()) << ")";
}

class LeavesWarnedRoom : public BotPersonalityTest, public ::testing::WithParamInterface<P> {};

TEST_P(LeavesWarnedRoom, WalksOutOfItsWarnedRoomIntoANormalOne) {
  Start(GetParam());
  match.room.StepFor(0.5f);
  RoomTile* room = RoomOf(match.C(0), Ann());
  ASSERT_NE(room, nullptr);
  // The master warns Ann's room, as the gas would.
  match.Logic(match.C(0))->RPCDangerRoom(room->tileID, true);
  match.room.StepFor(12.0f);
  RoomTile* now = RoomOf(match.C(0), Ann());
  ASSERT_NE(now, nullptr);
  EXPECT_NE(now->tileID, room->tileID) << BotTraits::Name(GetParam()) << " stayed in the warned room";
  EXPECT_EQ(now->State(), RoomTile::RoomState::Normal);
}

INSTANTIATE_TEST_SUITE_P(Personalities, LeavesWarnedRoom, ::testing::Values(P::Offensive, P::Defensive, P::Hidensive),
                         [](const ::testing::TestParamInfo<P>& info) {
                           return std::string(BotTraits::Name(info.param));
                         });

TEST_F(BotPersonalityTest, AHiderIsAliveWhenTheGasHoldsMostRooms) {
  Start(P::Hidensive, [](GameRoomLogic& logic) {
    logic.zone.startDelay = 2.0f;
    logic.zone.decreaseSpeed = 3.0f;
  });
  GameRoomLogic* logic = match.Logic(match.C(0));
  auto dangerous_share = [&] {
    int danger = 0;
    for (const Ref<RoomTile>& tile : logic->zone.tiles) danger += tile && tile->IsDanger() ? 1 : 0;
    return static_cast<float>(danger) / static_cast<float>(logic->zone.tiles.size());
  };
  ASSERT_TRUE(match.room.StepUntil([&] { return dangerous_share() >= 0.75f; }, 90.0f));
  EXPECT_FALSE(Ann()->Died());
  RoomTile* room = RoomOf(match.C(0), Ann());
  ASSERT_NE(room, nullptr);
  EXPECT_FALSE(room->IsDanger()) << "the hider waits where the gas comes last";
}

}  // namespace
}  // namespace gb
