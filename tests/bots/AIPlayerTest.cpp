// The computer-controlled character controller on a character created like any player's,
// in a generated level of a one-player room (the player is master, so dropped guns become
// pickups): its weapon upgrade, the gas and the fall, and that it never moves by itself.
#include <gtest/gtest.h>

#include <array>

#include "characters/AIPlayer.h"
#include "characters/Actor.h"
#include "characters/GameInput.h"
#include "common/KillerId.h"
#include "match/GameRoomLogic.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "rules/RoomTile.h"
#include "support/MatchRoom.h"
#include "support/TestGuns.h"
#include "weapons/Gun.h"
#include "weapons/Item.h"

namespace gb {
namespace {

const char* kItemOfWeapon[] = {
    "", "Items/HandGun", "Items/Rifle", "Items/Shotgun", "Items/GrenadeLauncher", "Items/CircleGun", "Items/LaserGun"};

class AIPlayerTest : public ::testing::Test {
 protected:
  AIPlayerTest() : match({"Ann"}, Level()) {
    match.room.RegisterEverywhere([](Client& c) { test::RegisterTestGuns(c); });
    // The set-up makes the character as any player's, without the person's controller;
    // it gets the computer's.
    match.playerControl = false;
    match.Start();
    actor = match.Local(client());
    spawn = actor->transform().Position();
    ai = actor->gameObject().AddComponent<AIPlayer>();
    ai->actor = actor;
    Actor::Events(client()).DieEventDelegate.Add([this](int killer, int) { killers.push_back(killer); });
    match.room.StepFor(0.2f);  // Start: the default gun in slot 0
  }
  static test::MatchLevel Level() {
    test::MatchLevel level;
    level.seed = 5;
    return level;
  }
  Client& client() { return match.C(0); }
  int SlotGun(int slot) const {
    const Gun* gun = actor->guns[static_cast<std::size_t>(slot)].get();
    return gun != nullptr ? gun->gunID : 0;
  }
  int PickupsOf(int weapon_id) {
    int n = 0;
    for (const Item* item : client().scene().FindComponents<Item>()) {
      if (item->itemType == Item::Weapon && item->itemID == weapon_id) ++n;
    }
    return n;
  }

  test::MatchRoom match;
  Vec3 spawn{0.0f};
  Actor* actor = nullptr;
  AIPlayer* ai = nullptr;
  std::vector<int> killers;
};

struct UpgradeCase {
  std::array<int, 3> slots;
  int standing_on;
  std::array<int, 3> after;
};

class AIPlayerUpgradeTest : public AIPlayerTest, public ::testing::WithParamInterface<UpgradeCase> {};

// Each case on a fresh character: a gun given up lies at the character's feet and would
// be the next thing it stands on.
TEST_P(AIPlayerUpgradeTest, StandingOnABetterWeaponWithFullSlotsReplacesSlotOneThenSlotTwo) {
  const UpgradeCase& c = GetParam();
  ASSERT_EQ(SlotGun(0), 1) << "the default weapon";
  actor->GetGun(1, c.slots[1], 30);
  actor->GetGun(2, c.slots[2], 30);
  match.room.StepFor(0.2f);
  ASSERT_EQ(SlotGun(1), c.slots[1]);
  ASSERT_EQ(SlotGun(2), c.slots[2]);
  // The level has pickups of its own.
  const int lying = PickupsOf(c.standing_on);
  const int given_up = c.after[1] != c.slots[1] ? c.slots[1] : c.slots[2];
  const int lying_given_up = PickupsOf(given_up);
  GameObject* pickup = match.Net(client()).InstantiateRoomObject(kItemOfWeapon[c.standing_on],
                                                                 actor->transform().Position(), kIdentityRotation);
  ASSERT_NE(pickup, nullptr);
  match.room.StepFor(0.5f);
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(SlotGun(slot), c.after[static_cast<std::size_t>(slot)]) << slot;
  const bool replaced = c.after != c.slots;
  EXPECT_EQ(PickupsOf(c.standing_on), replaced ? lying : lying + 1) << "the pickup is taken only on an upgrade";
  if (replaced) {
    EXPECT_EQ(PickupsOf(given_up), lying_given_up + 1) << "weapon " << given_up << " lies on the floor";
  }
}

INSTANTIATE_TEST_SUITE_P(Slots, AIPlayerUpgradeTest,
                         ::testing::Values(UpgradeCase{{1, 3, 4}, 5, {1, 5, 4}}, UpgradeCase{{1, 6, 3}, 4, {1, 6, 4}},
                                           UpgradeCase{{1, 6, 3}, 2, {1, 6, 3}}));

TEST_F(AIPlayerTest, NeverMovesOrFiresByItself) {
  GameInput& input = GameInput::Of(client());
  input.SetAxis(GameInput::InputAxis::MoveX, 1.0f);
  input.SetAxis(GameInput::InputAxis::AimX, 1.0f);
  const Vec3 before = actor->transform().Position();
  match.room.StepFor(1.0f);
  EXPECT_LT(glm::length(actor->transform().Position() - before), 0.01f);
  ASSERT_NE(actor->CurrentGun(), nullptr);
  EXPECT_FALSE(actor->CurrentGun()->TriggerIsDown());
  input.ReleaseAll();
}

TEST_F(AIPlayerTest, LosesOneHitPointASecondToGasLikeAPerson) {
  match.room.StepFor(0.3f);
  ASSERT_TRUE(actor->currentRoom) << "the character stands in a room";
  actor->currentRoom->StartDanger();
  const float hp = actor->hp;
  match.room.StepFor(2.5f);
  EXPECT_FLOAT_EQ(actor->hp, hp - 2.0f);
}

TEST_F(AIPlayerTest, AFallBelowTheLevelKillsWithTheFallsKillerId) {
  actor->transform().SetPosition(Vec3(spawn.x, -11.0f, spawn.z));
  match.room.StepFor(0.1f);
  EXPECT_TRUE(actor->Died());
  ASSERT_FALSE(killers.empty());
  EXPECT_EQ(killers.back(), KillerId::Fall);
}

}  // namespace
}  // namespace gb
