// Pickups in a room of two clients: the master scatters room-owned items, the other
// player's character walks onto them, and every client sees the outcome.
#include <gtest/gtest.h>

#include <vector>

#include "characters/Actor.h"
#include "characters/Player.h"
#include "characters/PlayerLogic.h"
#include "hud/GameUI.h"
#include "hud/GameUIGunPanel.h"
#include "hud/GameUIGunPanelItem.h"
#include "hud/GameUIRightBottomPanel.h"
#include "match/GameRoomLogic.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "support/MatchRoom.h"
#include "support/TestGuns.h"
#include "weapons/Gun.h"
#include "weapons/Item.h"

namespace gb {
namespace {

// Client 0 is Ann, the master, and client 1 is Ben, whose character the tests move. Items are made
// on Ann's client and walked onto on Ben's, so a check on both clients proves that the outcome
// crossed the network.
class PickupRoomTest : public ::testing::Test {
 protected:
  // The test guns are registered on both clients before the match starts, so that both know them
  // when characters appear. Ben's character is looked up after Start, as there is none to find
  // earlier.
  PickupRoomTest() {
    m.room.RegisterEverywhere([](Client& c) { test::RegisterTestGuns(c); });
    m.Start();
    ben = m.Local(m.C(1));
    player = ben->gameObject().GetComponent<Player>();
    // Records each replace offer as it is raised or withdrawn, in order. The tests compare this
    // list to catch a repeated or missing event.
    player->stepOnOffWeaponAction.Add([this](int gun, bool on) { steps.push_back({gun, on}); });
    m.room.StepFor(0.2f);
  }

  // A room-owned pickup made by the master, `dx` to the side of where Ben stands.
  std::uint32_t Drop(const char* resource, float dx) {
    // The offset counts from where Ben stands now, so Drop(..., 3) followed by StepTo(3) puts him
    // exactly on the item, wherever the earlier steps left him.
    const Vec3 at = ben->transform().Position() + Vec3(dx, 0.0f, 0.0f);
    GameObject* item = m.Net(m.C(0)).InstantiateRoomObject(resource, at, kIdentityRotation);
    EXPECT_NE(item, nullptr);
    const std::uint32_t id = item->GetComponent<NetworkView>()->ViewId();
    // The view id is the same on both clients, so the id from the master's copy finds Ben's.
    // Waiting for that copy keeps a following StepTo from running before the item exists on his
    // client.
    EXPECT_TRUE(m.room.StepUntil([&] { return On(m.C(1), id) != nullptr; }));
    return id;
  }
  // Null when the view is gone or has no Item. Tests keep the id and look the item up again each
  // time, because a pickup may be destroyed between two steps and a stored pointer would then be
  // stale.
  Item* On(Client& c, std::uint32_t id) {
    NetworkView* view = m.Net(c).FindView(id);
    return view != nullptr ? view->gameObject().GetComponent<Item>() : nullptr;
  }
  // Both copies must be missing at the same step; a pickup removed on one client alone does not
  // count. The result is false when that does not happen within the limit.
  bool GoneEverywhere(std::uint32_t id) {
    return m.room.StepUntil([&] { return On(m.C(0), id) == nullptr && On(m.C(1), id) == nullptr; }, 1.0f);
  }
  // Ben's character goes `dx` along x, at once (the physics step notices the overlap).
  void StepTo(float dx) {
    ben->transform().SetPosition(ben->transform().Position() + Vec3(dx, 0.0f, 0.0f));
    m.room.StepFor(0.1f);
  }
  // An empty slot gives null, so callers test the result before reading the gun.
  Gun* GunIn(int slot) { return ben->guns[static_cast<std::size_t>(slot)].get(); }
  GameUIGunPanel& Panel() { return *m.Hud(m.C(1))->gunPanel; }

  // Gun 4 offered is {4, true}, and the same offer withdrawn is {4, false}. The comparison
  // operator is what lets whole lists of steps be compared.
  struct Step {
    int gun;
    bool on;
    bool operator==(const Step& o) const { return gun == o.gun && on == o.on; }
  };
  test::MatchRoom m{{"Ann", "Ben"}};
  Actor* ben = nullptr;
  Player* player = nullptr;
  std::vector<Step> steps;
};

TEST_F(PickupRoomTest, AWeaponAlreadyHeldFillsItsGunOnlyWhenTheGunTakesIt) {
  // The default hand gun has infinite ammunition: it refuses more, the pickup stays.
  ASSERT_NE(GunIn(0), nullptr);
  const std::uint32_t hand_gun = Drop("Items/HandGun", 3.0f);
  StepTo(3.0f);
  m.room.StepFor(0.5f);
  EXPECT_NE(On(m.C(0), hand_gun), nullptr) << "refused: it stays in the level";
  EXPECT_NE(On(m.C(1), hand_gun), nullptr);

  // A rifle: the first one goes into a free slot, the second fills it.
  const std::uint32_t rifle = Drop("Items/Rifle", 3.0f);
  StepTo(3.0f);
  EXPECT_TRUE(GoneEverywhere(rifle));
  ASSERT_NE(GunIn(1), nullptr);
  EXPECT_EQ(GunIn(1)->gunID, 2);
  EXPECT_EQ(GunIn(1)->AmmoRemain(), 90);
  // The panel shows clip and reserve side by side: 30 rounds loaded and the 90 that AmmoRemain()
  // reports.
  EXPECT_EQ(Panel().Item(1)->ammoText->Text(), "30/90");
  const std::uint32_t second = Drop("Items/Rifle", 3.0f);
  StepTo(3.0f);
  EXPECT_TRUE(GoneEverywhere(second));
  // The clip already holds 30 of the 200, so the reserve stops at 200 - 30 = 170.
  EXPECT_EQ(GunIn(1)->AmmoRemain(), 170) << "up to 200 for clip and reserve";
  const std::uint32_t third = Drop("Items/Rifle", 3.0f);
  StepTo(3.0f);
  m.room.StepFor(0.3f);
  EXPECT_NE(On(m.C(0), third), nullptr) << "a full gun leaves the pickup";
  // Three rifles were met, but a weapon already held is either topped up or left lying; it never
  // raises a replace offer.
  EXPECT_TRUE(steps.empty());
}

TEST_F(PickupRoomTest, KitsStopAtTheirCeilingAndAmmunitionGoesToTheHeldGun) {
  // One below the ceiling, so that the first kit reaches it and the second one must be refused.
  ben->firstAid = ConstData::FirstAidMaxCount - 1;
  const std::uint32_t kit = Drop("Items/FirstAidKit", 3.0f);
  StepTo(3.0f);
  EXPECT_TRUE(GoneEverywhere(kit));
  EXPECT_EQ(ben->firstAid, ConstData::FirstAidMaxCount);
  EXPECT_EQ(m.Hud(m.C(1))->rightBottomPanel->firstAidText->Text(), "10");
  const std::uint32_t full = Drop("Items/FirstAidKit", 3.0f);
  StepTo(3.0f);
  m.room.StepFor(0.3f);
  EXPECT_NE(On(m.C(0), full), nullptr) << "at the ceiling the kit stays";

  // He turns back to the left here, which takes him off the refused kit that still lies where he
  // stands.
  const std::uint32_t rifle = Drop("Items/Shotgun", -3.0f);
  StepTo(-3.0f);
  EXPECT_TRUE(GoneEverywhere(rifle));
  // The new shotgun is also the gun in hand. The ammunition box fills the held gun, so the count
  // read next has to be that of slot 1.
  ASSERT_EQ(ben->currentGunIndex, 1);
  const int before = GunIn(1)->AmmoRemain();
  const std::uint32_t box = Drop("Items/AmmoBox", -3.0f);
  StepTo(-3.0f);
  EXPECT_TRUE(GoneEverywhere(box));
  EXPECT_EQ(GunIn(1)->AmmoRemain(), before + 30);
}

TEST_F(PickupRoomTest, FullSlotsOfferAReplaceThatDropsTheOldGun) {
  // With the hand gun in slot 0, the rifle takes slot 1 and the shotgun slot 2. That leaves no
  // free slot, which is the condition for an offer.
  for (const char* weapon : {"Items/Rifle", "Items/Shotgun"}) {
    const std::uint32_t id = Drop(weapon, 3.0f);
    StepTo(3.0f);
    ASSERT_TRUE(GoneEverywhere(id));
  }
  ASSERT_EQ(ben->GetFreeGunSlot(), -1);
  GameUIGunPanelItem& slot2 = *Panel().Item(2);
  EXPECT_FALSE(slot2.replaceButton->gameObject().ActiveSelf());

  const std::uint32_t launcher = Drop("Items/GrenadeLauncher", 3.0f);
  StepTo(3.0f);
  // He stays on the launcher for several more steps; an offer raised again at each of them would
  // show up as extra entries.
  m.room.StepFor(0.3f);
  EXPECT_EQ(steps, (std::vector<Step>{{4, true}})) << "raised once while standing on it";
  EXPECT_NE(On(m.C(0), launcher), nullptr);
  EXPECT_TRUE(slot2.replaceButton->gameObject().ActiveSelf());
  EXPECT_FALSE(Panel().Item(0)->replaceButton) << "the default gun's slot offers none";

  // Off and on again.
  StepTo(5.0f);
  EXPECT_EQ(steps, (std::vector<Step>{{4, true}, {4, false}}));
  EXPECT_FALSE(slot2.replaceButton->gameObject().ActiveSelf());
  StepTo(-5.0f);
  // The third entry is the offer raised anew on his return. The click needs it, since it acts on
  // the pickup he is standing on.
  EXPECT_EQ(steps.size(), 3u);

  // The player picks slot 2 on the HUD: the shotgun is dropped as a pickup, the launcher
  // taken.
  const auto pickups_before = m.C(0).scene().FindComponents<Item>().size();
  ASSERT_TRUE(slot2.replaceButton->Click());
  EXPECT_TRUE(GoneEverywhere(launcher));
  EXPECT_EQ(steps.back(), (Step{4, false}));
  ASSERT_TRUE(m.room.StepUntil([&] { return GunIn(2) != nullptr && GunIn(2)->gunID == 4; }));
  EXPECT_EQ(Panel().Item(2)->itemIcon->SpriteName(), "Icons/Weapons/GrenadeLauncher");
  // Item id 3 is the shotgun's pickup. The search runs on Ann's client although Ben clicked, so it
  // passes once the dropped gun has reached the other side.
  EXPECT_TRUE(m.room.StepUntil([&] {
    for (Item* item : m.C(0).scene().FindComponents<Item>()) {
      if (item->itemID == 3) return true;
    }
    return false;
  })) << "the old shotgun lies in the level";
  // One pickup left and one arrived, so the number is the same as before the click.
  EXPECT_EQ(m.C(0).scene().FindComponents<Item>().size(), pickups_before);
  player->ReplaceGun(1);  // nothing under the feet any more: nothing happens
  m.room.StepFor(0.2f);
  EXPECT_EQ(GunIn(1)->gunID, 2);
}

TEST_F(PickupRoomTest, APickupTakenByAnotherPlayerWithdrawsTheOffer) {
  for (const char* weapon : {"Items/Rifle", "Items/Shotgun"}) {
    const std::uint32_t id = Drop(weapon, 3.0f);
    StepTo(3.0f);
    ASSERT_TRUE(GoneEverywhere(id));
  }
  const std::uint32_t launcher = Drop("Items/GrenadeLauncher", 3.0f);
  StepTo(3.0f);
  ASSERT_EQ(steps.size(), 1u);
  // Ann's client removes it (as her character's pickup would).
  ASSERT_TRUE(m.Net(m.C(0)).Destroy(&On(m.C(0), launcher)->gameObject()));
  EXPECT_TRUE(GoneEverywhere(launcher));
  m.room.StepFor(0.1f);
  // Ben has not moved since the offer, so its withdrawal comes from the item's disappearance and
  // not from his stepping off.
  EXPECT_EQ(steps, (std::vector<Step>{{4, true}, {4, false}}));
  EXPECT_FALSE(Panel().Item(2)->replaceButton->gameObject().ActiveSelf());
}

}  // namespace
}  // namespace gb
