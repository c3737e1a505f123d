/*
 * Follows a room's warning objects and gas effects through the normal, warned and dangerous
 * states. Rooms are built in an empty scene, and the client's ticks drive both their start and
 * their blinking, so the expected patterns depend on the exact sum of the tick lengths. Room ids
 * come from a counter kept per client.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Client.h"
#include "platform/engine/Scene.h"
#include "rules/RoomTile.h"

namespace gb {
namespace {

class RoomTileTest : public ::testing::Test {
 protected:
  RoomTileTest() {
    client.scenes().Register("Rooms", [](Scene&) {});
    client.scenes().LoadSceneNow("Rooms");
  }

  // A room with two warning objects, one gas effect and an empty entry in each list.
  RoomTile* MakeRoom() {
    Scene& scene = client.scene();
    Scene::BuildScope build(scene);
    GameObject* root = scene.CreateObject("Room");
    auto* tile = root->AddComponent<RoomTile>();
    for (int i = 0; i < 2; ++i) tile->dangers.emplace_back(scene.CreateObject("Warning", &root->transform()));
    tile->dangers.emplace_back(nullptr);
    tile->dangerEffects.emplace_back(scene.CreateObject("Gas", &root->transform()));
    tile->dangerEffects.emplace_back(nullptr);
    return tile;
  }

  // Empty entries are skipped, so the three warning entries of MakeRoom give two values and its
  // two gas entries give one.
  static std::vector<bool> Shown(const std::vector<Ref<GameObject>>& objects) {
    std::vector<bool> out;
    for (const auto& o : objects) {
      if (o) out.push_back(o->ActiveSelf());
    }
    return out;
  }

  Client client;
};

TEST_F(RoomTileTest, IdsFollowCreationOrderAndRestart) {
  RoomTile::RestartIds(client);
  EXPECT_EQ(MakeRoom()->tileID, 1);
  EXPECT_EQ(MakeRoom()->tileID, 2);
  EXPECT_EQ(MakeRoom()->tileID, 3);
  RoomTile::RestartIds(client);
  EXPECT_EQ(MakeRoom()->tileID, 1);
  Client other;  // another player's client counts on its own
  // No room was made on this client, so 1 is the counter's starting value, untouched by the rooms
  // above.
  EXPECT_EQ(other.Get<RoomTile::IdCounter>().roomTileID, 1);
}

TEST_F(RoomTileTest, StartsSwitchedOffThenBlinksTogetherWhileWarned) {
  RoomTile* a = MakeRoom();
  RoomTile* b = MakeRoom();
  client.Tick(0.1f);  // Start: everything off
  EXPECT_EQ(Shown(a->dangers), (std::vector<bool>{false, false}));
  EXPECT_EQ(Shown(a->dangerEffects), (std::vector<bool>{false}));
  a->PreDanger();
  EXPECT_EQ(Shown(a->dangers), (std::vector<bool>{false, false})) << "the call itself switches nothing";
  // Game time 0.1 + 0.25 * k: the blink phase floor(2t) is odd in [0.5, 1), [1.5, 2) ...
  std::vector<bool> seen;
  // At 0.35 floor(0.7) is 0, off; at 0.6 floor(1.2) is 1, on; at 1.1 floor(2.2) is 2, off again.
  for (int k = 1; k <= 8; ++k) {
    client.Tick(0.25f);
    if (k == 2) b->PreDanger();
    seen.push_back(a->DangerOn());
    EXPECT_EQ(Shown(a->dangers), (std::vector<bool>{a->DangerOn(), a->DangerOn()}));
    EXPECT_EQ(Shown(a->dangerEffects), (std::vector<bool>{false})) << "gas stays off while warned";
  }
  // t = 0.35 0.6 0.85 1.1 1.35 1.6 1.85 2.1
  EXPECT_EQ(seen, (std::vector<bool>{false, true, true, false, false, true, true, false}));
  // Room b was warned at 0.6 and a at 0.1, yet both follow game time. Counted from each warning,
  // at 2.1 a would be at 2.0 s and off, b at 1.5 s and on.
  EXPECT_EQ(a->DangerOn(), b->DangerOn()) << "warned rooms blink in step";
}

TEST_F(RoomTileTest, DangerSwitchesEverythingOnOnceAndBackNormalOff) {
  RoomTile* tile = MakeRoom();
  client.Tick(0.1f);
  tile->PreDanger();
  // Unlike a warning, this switches the objects within the call: the checks below run without a
  // tick between.
  tile->StartDanger();
  EXPECT_TRUE(tile->IsDanger());
  EXPECT_FALSE(tile->IsPreDanger());
  EXPECT_EQ(Shown(tile->dangers), (std::vector<bool>{true, true}));
  EXPECT_EQ(Shown(tile->dangerEffects), (std::vector<bool>{true}));
  // Ends at 1.1, where a room still blinking would be off, so the check below tells the two states
  // apart.
  for (int i = 0; i < 4; ++i) client.Tick(0.25f);
  EXPECT_EQ(Shown(tile->dangers), (std::vector<bool>{true, true})) << "no blinking once dangerous";
  tile->PreDanger();  // the master never warns a dangerous room; if it did, the room would blink again
  // Also takes effect at once, and clears the gas along with the warnings.
  tile->BackNormal();
  EXPECT_EQ(tile->State(), RoomTile::RoomState::Normal);
  EXPECT_EQ(Shown(tile->dangers), (std::vector<bool>{false, false}));
  EXPECT_EQ(Shown(tile->dangerEffects), (std::vector<bool>{false}));
}

}  // namespace
}  // namespace gb
