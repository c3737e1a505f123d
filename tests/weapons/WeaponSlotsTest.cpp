// The weapon slots of characters in a room of three clients: guns taken, seated on every
// client, switched, replaced and dropped, with plain guns (the base class) so only the
// slot rules act.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/Actor.h"
#include "characters/ActorManager.h"
#include "common/KillerId.h"
#include "content/PlayerPrefab.h"
#include "data/CoreDataManager.h"
#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "rules/RemoteCalls.h"
#include "support/LogCapture.h"
#include "support/RoomFixture.h"
#include "weapons/Gun.h"
#include "weapons/WeaponRoom.h"

namespace gb::test {
namespace {

// A base gun whose clip a test can fill, as a weapon class would on its first frame.
class PlainGun : public Gun {
 public:
  void SetClip(int clip) { clipRemain = clip; }
};

// Weapons 1..3 of the shipped tables, with animation sets HandGun, Rifle and one that is
// neither; their pickups record what they were made with.
void RegisterPlainGuns(Client& client) {
  const struct {
    const char* name;
    int anim;
  } kGuns[] = {{"Weapons/HandGun", 0}, {"Weapons/Rifle", 1}, {"Weapons/Shotgun", 7}};
  for (const auto& g : kGuns) {
    const int anim = g.anim;
    client.resources().RegisterPrefab(g.name, [anim](GameObject& root) {
      root.AddComponent<NetworkView>();
      auto* gun = root.AddComponent<PlainGun>();
      gun->clipSize = 12;
      gun->gunAnimType = static_cast<Gun::GunAnimType>(anim);
    });
  }
  for (const char* item : {"Items/HandGun", "Items/Rifle", "Items/Shotgun"}) {
    client.resources().RegisterPrefab(item, [](GameObject& root) { root.AddComponent<NetworkView>(); });
  }
}

class WeaponSlotsTest : public ::testing::Test, public WeaponRoom {
 protected:
  WeaponSlotsTest() : WeaponRoom({}, RegisterPlainGuns) { Spawn(Vec3(3, 0.1f, 2), Vec3(6, 0.1f, 2), Vec3(9, 0.1f, 2)); }

  // Items of the room on `viewer`'s client, by their resource name.
  std::vector<NetworkView*> Items(Client& viewer) {
    std::vector<NetworkView*> out;
    for (NetworkView* v : viewer.scene().FindComponents<NetworkView>()) {
      if (v->PrefabName().rfind("Items/", 0) == 0) out.push_back(v);
    }
    return out;
  }
  // Every client's copy of `owner`'s character holds `gun_id` in `slot` as current gun.
  void ExpectCurrentEverywhere(Client& owner, int slot, int gun_id) {
    for (Client* viewer : All()) {
      Actor* copy = On(*viewer, owner);
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(copy->currentGunIndex, slot) << viewer->Name();
      ASSERT_NE(copy->CurrentGun(), nullptr) << viewer->Name();
      EXPECT_EQ(copy->CurrentGun()->gunID, gun_id) << viewer->Name();
      EXPECT_TRUE(copy->CurrentGun()->gameObject().ActiveInHierarchy()) << viewer->Name();
      EXPECT_TRUE(copy->CurrentGun()->transform().IsChildOf(copy->weaponHolder->transform())) << viewer->Name();
    }
  }
};

TEST_F(WeaponSlotsTest, AGunTakenIsSeatedAndCurrentOnEveryClient) {
  Actor* ben = On(b, b);
  std::vector<std::pair<int, int>> seated;
  ben->GetNewGunDelegate.Add([&](int slot, int id) { seated.emplace_back(slot, id); });
  ben->GetGun(0, 1, 30);
  // On the owner's client the creation runs inside GetGun.
  ASSERT_NE(ben->CurrentGun(), nullptr);
  EXPECT_EQ(ben->CurrentGun()->AmmoRemain(), 30);
  EXPECT_EQ(seated, (std::vector<std::pair<int, int>>{{0, 1}}));
  EXPECT_EQ(ben->animator->AnimationSet(), ben->handGunController);
  room.StepFor(0.3f);
  ExpectCurrentEverywhere(b, 0, 1);

  // A gun taken while another slot is current becomes current at once, everywhere.
  ben->GetGun(2, 2, 40);
  EXPECT_EQ(ben->currentGunIndex, 2);
  EXPECT_FALSE(ben->guns[0]->gameObject().ActiveSelf());
  EXPECT_EQ(ben->animator->AnimationSet(), ben->assaultController);
  room.StepFor(0.3f);
  ExpectCurrentEverywhere(b, 2, 2);

  // Switching back reaches the other copies through the state stream.
  ben->SwitchGun(0);
  room.StepFor(0.3f);
  ExpectCurrentEverywhere(b, 0, 1);
  for (Client* viewer : All()) EXPECT_FALSE(On(*viewer, b)->guns[2]->gameObject().ActiveSelf()) << viewer->Name();
}

TEST_F(WeaponSlotsTest, FreeSlotAndHeldWeaponAreTheLowestMatchingSlot) {
  Actor* ann = On(a, a);
  EXPECT_EQ(ann->GetFreeGunSlot(), 0);
  EXPECT_EQ(ann->HasGun(2), -1);
  ann->GetGun(0, 1, 10);
  ann->GetGun(2, 2, 10);
  EXPECT_EQ(ann->GetFreeGunSlot(), 1);
  ann->GetGun(1, 2, 10);
  EXPECT_EQ(ann->GetFreeGunSlot(), -1);
  EXPECT_EQ(ann->HasGun(2), 1);
  EXPECT_EQ(ann->HasGun(1), 0);
  EXPECT_EQ(ann->HasGun(3), -1);
}

TEST_F(WeaponSlotsTest, TakingTheWeaponASlotHoldsIsRefusedAndChangesNothing) {
  Actor* ann = On(a, a);
  ann->GetGun(0, 2, 25);
  Gun* held = ann->CurrentGun();
  room.StepFor(0.2f);
  LogCapture log;
  ann->GetGun(0, 2, 100);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Use FillAmmo instead of GetGun to fill ammo"), 1);
  EXPECT_EQ(ann->CurrentGun(), held);
  EXPECT_EQ(held->AmmoRemain(), 25);
  room.StepFor(0.2f);
  for (Client* viewer : All()) EXPECT_EQ(viewer->scene().FindComponents<Gun>(true).size(), 1u) << viewer->Name();
}

TEST_F(WeaponSlotsTest, AReplacedGunBecomesAPickupAtTheFeetWithClipAndReserve) {
  // Cid is not the master: his drop goes to Ann's client, which makes the room's pickup.
  Actor* cid = On(c, c);
  cid->GetGun(1, 2, 12);
  static_cast<PlainGun*>(cid->CurrentGun())->SetClip(5);
  std::vector<std::vector<int>> drops;
  cid->DropGunDelegate.Add([&](int slot, int id, int reserve) { drops.push_back({slot, id, reserve}); });
  room.StepFor(0.2f);
  const Vec3 feet = cid->transform().Position();

  cid->GetGun(1, 3, 8);
  EXPECT_EQ(drops, (std::vector<std::vector<int>>{{1, 2, 12}}));
  EXPECT_EQ(cid->CurrentGun()->gunID, 3);
  // Neither handgun nor rifle: the animation set stays the rifle's.
  EXPECT_EQ(cid->animator->AnimationSet(), cid->assaultController);
  room.StepFor(0.3f);
  ExpectCurrentEverywhere(c, 1, 3);
  for (Client* viewer : All()) {
    EXPECT_EQ(On(*viewer, c)->HasGun(2), -1) << viewer->Name();
    EXPECT_EQ(viewer->scene().FindComponents<Gun>(true).size(), 1u) << viewer->Name();
    const std::vector<NetworkView*> items = Items(*viewer);
    ASSERT_EQ(items.size(), 1u) << viewer->Name();
    EXPECT_EQ(items[0]->PrefabName(), "Items/Rifle");
    EXPECT_TRUE(items[0]->IsRoomObject());
    EXPECT_EQ(items[0]->InstantiationData(), NetValues{17});
    EXPECT_FLOAT_EQ(glm::distance(items[0]->transform().Position(), feet), 0.0f);
  }
}

TEST_F(WeaponSlotsTest, OnlyTheOwnerMayDropItsGuns) {
  Actor* ann_on_ben = On(b, a);
  LogCapture log;
  ann_on_ben->netView->Send<calls::character::DropGun>(RpcTarget::MasterClient, Vec3(1.0f), 2, 500);
  room.StepFor(0.3f);
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "gun drop from player"), 1);
  for (Client* viewer : All()) EXPECT_TRUE(Items(*viewer).empty()) << viewer->Name();
}

TEST_F(WeaponSlotsTest, AGunWhoseOwnerIsNotThereStaysUnboundEverywhere) {
  // A gun made by a client that has no character in this scene (its owner left before
  // the creation arrived looks the same to the others).
  On(a, a)->GetGun(0, 1, 10);
  LogCapture log;
  Client& dan = room.AddClient("Dan");
  ASSERT_TRUE(room.ConnectAndJoin(dan));
  ASSERT_TRUE(room.StepUntil([&] { return dan.scene().Name() == "Arena"; }));
  GameObject* orphan = room.Net(dan).Instantiate("Weapons/Rifle", Vec3(0.0f), kIdentityRotation, 0, NetValues{0, 2, 5});
  ASSERT_NE(orphan, nullptr);
  room.StepFor(0.3f);
  const std::string warning = "Actor(" + std::to_string(Number(dan)) + ") not found when get weapon(2)";
  // Dan's own client, and the three others once each.
  EXPECT_EQ(log.Count(LogLevel::Warning, warning), 4);
  for (Client* viewer : All()) {
    for (Gun* gun : viewer->scene().FindComponents<Gun>(true)) {
      if (gun->gunID == 1) continue;
      EXPECT_EQ(gun->Owner(), nullptr) << viewer->Name();
      EXPECT_EQ(gun->AmmoRemain(), 0) << viewer->Name();
    }
  }
  EXPECT_EQ(On(a, a)->CurrentGun()->gunID, 1);
}

TEST_F(WeaponSlotsTest, CreationDataOutsideTheSlotsIsRefused) {
  LogCapture log;
  room.Net(b).Instantiate("Weapons/Rifle", Vec3(0.0f), kIdentityRotation, 0, NetValues{3, 2, 5});
  room.Net(b).Instantiate("Weapons/Rifle", Vec3(0.0f), kIdentityRotation, 0, NetValues{0, 2});
  room.StepFor(0.3f);
  EXPECT_EQ(log.CountContaining(LogLevel::Warning, "creation data is not"), 6);
  for (Client* viewer : All()) EXPECT_EQ(On(*viewer, b)->CurrentGun(), nullptr) << viewer->Name();
}

TEST_F(WeaponSlotsTest, OnlyCharactersWithAmmunitionListenersRelayAmmunition) {
  Actor* ann = On(a, a);
  std::vector<std::vector<int>> seen;
  ann->AmmoChangeDelegate.Add([&](int slot, int clip, int reserve) { seen.push_back({slot, clip, reserve}); });
  ann->GetGun(1, 2, 30);
  room.StepFor(0.3f);
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{1, 0, 30}}));
  EXPECT_TRUE(ann->FillAmmo(1, 20));
  EXPECT_FALSE(ann->FillAmmo(0, 20));  // an empty slot takes nothing
  EXPECT_EQ(seen.back(), (std::vector<int>{1, 0, 50}));

  // Nobody followed Ann's copies on the other clients when the gun was seated there, so
  // their guns never report, even to a listener that comes later.
  int remote_events = 0;
  for (Client* viewer : {&b, &c}) {
    Actor* copy = On(*viewer, a);
    copy->AmmoChangeDelegate.Add([&](int, int, int) { ++remote_events; });
    EXPECT_TRUE(copy->FillAmmo(1, 5));
  }
  EXPECT_EQ(remote_events, 0);
}

TEST_F(WeaponSlotsTest, CommandsWithoutAGunDoNothingAndDeathCancelsTheTrigger) {
  Actor* ann = On(a, a);
  ann->TriggerDown();
  ann->Aim(Vec3(1, 0, 0));
  ann->Reload();
  ann->CancelReload();
  ann->TriggerUp();
  EXPECT_FALSE(ann->FillAmmo(10));
  ann->GetGun(0, 2, 30);
  ann->Aim(Vec3(0, 0, 2));
  ann->TriggerDown();
  EXPECT_TRUE(ann->CurrentGun()->TriggerIsDown());
  EXPECT_EQ(ann->CurrentGun()->LastAimDirection(), Vec3(0, 0, 2));
  ann->RollStart(0.5f);
  EXPECT_FALSE(ann->CurrentGun()->TriggerIsDown());
  ann->RollStop();
  ann->TriggerDown();
  ann->Hit(500.0f, Actor::Gas, KillerId::Gas);  // as the gas of her room would
  room.StepFor(0.3f);
  ASSERT_TRUE(ann->Died());
  EXPECT_FALSE(ann->CurrentGun()->TriggerIsDown());
}

// Gun's own ammunition rules, on a gun outside any room.
struct FillCase {
  const char* name;
  bool infinite;
  int clip, reserve, fill;
  bool taken;
  int reserveAfter;
  std::vector<std::pair<int, int>> events;
};

TEST(GunAmmunition, FillAmmoTakesWhatFitsUnderTheCeiling) {
  const std::vector<FillCase> cases = {
      {"room left", false, 10, 180, 50, true, 190, {{10, 190}}},
      {"already full", false, 10, 190, 50, false, 190, {}},
      {"less than the room left", false, 10, 100, 50, true, 150, {{10, 150}}},
      {"a negative count adds nothing", false, 10, 100, -50, true, 100, {{10, 100}}},
      {"infinite tops up silently", true, 10, 40, 30, false, 200, {}},
  };
  for (const FillCase& k : cases) {
    Client client;
    GameObject* object = client.scene().CreateObject("Gun");
    auto* gun = object->AddComponent<PlainGun>();
    gun->infiniteAmmo = k.infinite;
    gun->SetClip(k.clip);
    gun->SetAmmoRemain(k.reserve);
    std::vector<std::pair<int, int>> events;
    gun->AmmoChangeDelegate.Add([&](int clip, int reserve) { events.emplace_back(clip, reserve); });
    EXPECT_EQ(gun->FillAmmo(k.fill), k.taken) << k.name;
    EXPECT_EQ(gun->AmmoRemain(), k.reserveAfter) << k.name;
    EXPECT_EQ(gun->ClipRemain(), k.clip) << k.name;
    EXPECT_EQ(events, k.events) << k.name;
  }
}

TEST(GunAmmunition, AnInfiniteGunReportsItsReserveAs999AndTheBaseNeverFires) {
  Client client;
  auto* gun = client.scene().CreateObject("Gun")->AddComponent<PlainGun>();
  gun->infiniteAmmo = true;
  gun->SetClip(7);
  std::vector<std::pair<int, int>> events;
  gun->AmmoChangeDelegate.Add([&](int clip, int reserve) { events.emplace_back(clip, reserve); });
  gun->AmmoCountChanged();
  EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{7, 999}}));
  gun->TriggerDown();
  gun->CancelFire();
  EXPECT_FALSE(gun->TriggerIsDown());
  gun->Reload();
  gun->CancelReload();
  EXPECT_FALSE(gun->Firing());
  EXPECT_FALSE(gun->Reloading());
  EXPECT_EQ(gun->ClipRemain(), 7);
}

}  // namespace
}  // namespace gb::test
