/*
 * Tests pickups at three levels: the text amount an Item holds, the prefabs built from the shipped
 * table, and items shared by three clients in one room. The local tests build their own Client,
 * register the prefabs and load an empty scene before making anything. The room tests share a
 * fixture in which Ann's client loads the level and creates the room objects, while Ben's and
 * Cid's copies are looked up by view id. Creation, ownership and removal take time to reach the
 * others, so each such step is followed by stepping the room until a condition holds.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "characters/Actor.h"
#include "characters/ActorManager.h"
#include "common/ConstData.h"
#include "content/GameContent.h"
#include "content/ItemPrefabs.h"
#include "data/CoreDataManager.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "rules/GameLayers.h"
#include "support/RoomFixture.h"
#include "weapons/Gun.h"
#include "weapons/Item.h"

namespace gb::test {
namespace {

TEST(ItemAmountTest, ReadsTheWholeCellOrNothing) {
  struct Case {
    std::string text;
    std::optional<int> count;
    std::optional<float> heal;
  };
  // The count needs a whole number that fits an int, while the heal takes a decimal: "12.5" gives
  // no count but heals 12.5, and 99999999999 overflows an int yet is still a valid float. A
  // leading space, a trailing letter, "nan" and "inf" give nothing for either, rather than a
  // partial value or zero.
  const std::vector<Case> cases{
      {"47", 47, 47.0f},
      {"0", 0, 0.0f},
      {"-3", -3, -3.0f},
      {"12.5", std::nullopt, 12.5f},
      {"", std::nullopt, std::nullopt},
      {"12x", std::nullopt, std::nullopt},
      {" 12", std::nullopt, std::nullopt},
      {"nan", std::nullopt, std::nullopt},
      {"inf", std::nullopt, std::nullopt},
      {"99999999999", std::nullopt, 99999999999.0f},
  };
  Item item;
  for (const Case& c : cases) {
    item.itemParam1 = c.text;
    EXPECT_EQ(item.AmmoCount(), c.count) << '"' << c.text << '"';
    EXPECT_EQ(item.ItemCount(), c.count) << '"' << c.text << '"';
    EXPECT_EQ(item.HPHeal(), c.heal) << '"' << c.text << '"';
  }
  // The setters write the same text the getters parse. The count's text is pinned exactly, but the
  // heal is checked only by reading it back, so its written form is free to change.
  item.SetAmmoCount(47);
  EXPECT_EQ(item.itemParam1, "47");
  item.SetHPHeal(12.5f);
  EXPECT_EQ(item.HPHeal(), 12.5f);
}

// Every item the shipped table names is built by the game, as a pickup the character's
// check can find: on the "Item" layer, with a trigger, an Item of the row's id and a
// visible look under its bobbing child.
TEST(ItemPrefabTest, EveryTableItemBuildsAPickupOfItsId) {
  Client client;
  GameContent::RegisterPrefabs(client);
  ASSERT_TRUE(CoreDataManager::Init(client));
  const auto& table = CoreDataManager::Tables(client).itemPrefab.data;
  // The loop below visits table rows only, so a prefab without a row would go unnoticed if the
  // sizes were not compared first.
  ASSERT_EQ(table.size(), ItemPrefabs::Items().size());
  client.scenes().Register("Empty", [](Scene&) {});
  client.scenes().LoadSceneNow("Empty");
  for (const auto& [id, path] : table) {
    GameObject* object = client.resources().Instantiate(client.scene(), path);
    ASSERT_NE(object, nullptr) << path;
    EXPECT_EQ(object->Layer(), layers::kItem) << path;
    auto* collider = object->GetComponent<Collider>();
    ASSERT_NE(collider, nullptr) << path;
    EXPECT_TRUE(collider->isTrigger) << path;
    auto* item = object->GetComponent<Item>();
    ASSERT_NE(item, nullptr) << path;
    EXPECT_EQ(item->itemID, id) << path;
    // Comparing the two booleans checks both directions: ids below FirstAid must be weapons, and
    // ids from FirstAid up must not be.
    EXPECT_EQ(item->itemType == Item::Weapon, id < Item::FirstAid) << path;
    EXPECT_TRUE(item->AmmoCount().has_value()) << path;
    ASSERT_TRUE(item->itemObject) << path;
    EXPECT_FALSE(item->itemObject->GetComponentsInChildren<MeshRenderer>().empty()) << path;
  }
}

TEST(ItemBobTest, RisesByTheWaveHeightAndComesBackWithoutSnapping) {
  Client client;
  GameContent::RegisterPrefabs(client);
  client.scenes().Register("Empty", [](Scene&) {});
  client.scenes().LoadSceneNow("Empty");
  GameObject* object = client.resources().Instantiate(client.scene(), "Items/AmmoBox", Vec3(3.0f, 0.0f, 4.0f));
  ASSERT_NE(object, nullptr);
  auto* item = object->GetComponent<Item>();
  // Taken before the first tick, so it is the height the wave starts from and must return to.
  const float rest = item->itemObject->transform().LocalPosition().y;
  float low = rest, high = rest, biggest_step = 0.0f, last = rest;
  const float dt = 0.02f;
  // Runs for six wave durations, enough for three rises and three falls if each takes one
  // duration. With a duration of 1 s that would be 300 frames of 0.02 s.
  for (int frame = 0; frame < static_cast<int>(3.0f * 2.0f * item->waveDuration / dt); ++frame) {
    client.Tick(dt);
    const float y = item->itemObject->transform().LocalPosition().y;
    low = std::min(low, y);
    high = std::max(high, y);
    // A jump from the top straight back to rest would show here as one step of the whole
    // waveHeight, which low and high alone would not reveal. The limit below is 2.5 against a true
    // peak of 2, which leaves a quarter for frame rounding.
    biggest_step = std::max(biggest_step, std::abs(y - last));
    last = y;
  }
  EXPECT_NEAR(low, rest, 1e-3f);
  EXPECT_NEAR(high, rest + item->waveHeight, 1e-3f);
  // The fastest part of the default easing moves 2 x waveHeight / waveDuration a second.
  EXPECT_LT(biggest_step, 2.5f * item->waveHeight / item->waveDuration * dt);
}

// Items are room objects made by the master; every client must see the same contents.
class ItemRoomTest : public ::testing::Test {
 protected:
  // Prefabs, tables and the scene are registered on every client before any of them joins, so each
  // can build what the room sends. The checks are EXPECT because gtest's ASSERT macros return from
  // the function, which a constructor does not allow.
  ItemRoomTest() {
    room.RegisterEverywhere([](Client& c) {
      GameContent::RegisterPrefabs(c);
      EXPECT_TRUE(CoreDataManager::Init(c));
      c.scenes().Register("Arena", [](Scene&) {});
    });
    for (Client* c : {&a, &b, &c}) EXPECT_TRUE(room.ConnectAndJoin(*c));
    room.Net(a).LoadLevel("Arena");
    EXPECT_TRUE(room.StepUntil([&] { return b.scene().Name() == "Arena" && c.scene().Name() == "Arena"; }));
  }

  // The copy of the item on `client`, found by the view id of the master's copy.
  Item* On(Client& client, const GameObject& made) {
    // Null until the creation has reached this client, which is what MakeOnAll polls for.
    NetworkView* view = room.Net(client).FindView(made.GetComponent<NetworkView>()->ViewId());
    return view != nullptr ? view->gameObject().GetComponent<Item>() : nullptr;
  }

  // Returns the master's copy once Ben and Cid have theirs too, or null if the creation fails or
  // the wait runs out. Callers therefore assert on the result before using On.
  Item* MakeOnAll(const std::string& path, const NetValues& data) {
    GameObject* made = room.Net(a).InstantiateRoomObject(path, Vec3(2.0f, 0.0f, 1.0f), kIdentityRotation, 0, data);
    if (made == nullptr) return nullptr;
    const bool everywhere = room.StepUntil([&] { return On(b, *made) != nullptr && On(c, *made) != nullptr; });
    return everywhere ? made->GetComponent<Item>() : nullptr;
  }

  // Must stay declared before the three references, since members are initialised in declaration
  // order and each reference comes from a call on the room.
  RoomFixture room;
  Client& a = room.AddClient("Ann");
  Client& b = room.AddClient("Ben");
  Client& c = room.AddClient("Cid");
};

TEST_F(ItemRoomTest, ADroppedGunCarriesClipPlusReserveToEveryClient) {
  // A rifle dropped with 7 in the clip and 40 in reserve.
  Item* made = MakeOnAll("Items/Rifle", {7 + 40});
  ASSERT_NE(made, nullptr);
  for (Client* client : {&a, &b, &c}) {
    Item* item = On(*client, made->gameObject());
    ASSERT_NE(item, nullptr) << client->Name();
    EXPECT_EQ(item->itemParam1, "47") << client->Name();
    EXPECT_EQ(item->AmmoCount(), 47) << client->Name();
    EXPECT_EQ(item->itemID, 2) << client->Name();
  }
}

// The whole road with the game's rifle: Cid (not the master) empties part of his clip,
// swaps the gun for a shotgun, and the pickup the master makes carries clip plus reserve everywhere.
TEST_F(ItemRoomTest, AGameRifleDroppedWithSevenAndFortyLiesAsAnItemOfFortySeven) {
  room.Net(c).Instantiate(ConstData::PlayerResource, Vec3(2.0f, 0.0f, 2.0f), kIdentityRotation, 0, NetValues{1});
  Actor* cid = ActorManager::Instance(c.scene()).FindActor(room.Net(c).LocalNumber(), true);
  ASSERT_NE(cid, nullptr);
  // Slot 0 gets gun 2 with 70 rounds in all, split between clip and reserve; only the sum is
  // asserted.
  cid->GetGun(0, 2, 70);
  room.StepFor(0.1f);
  Gun* rifle = cid->CurrentGun();
  ASSERT_NE(rifle, nullptr);
  ASSERT_EQ(rifle->ClipRemain() + rifle->AmmoRemain(), 70);
  rifle->TriggerDown();
  // Holds the trigger until at least 23 rounds are gone: a clip of 30 is then at 7 or fewer. The
  // sum checked after release, 70 - 23 = 47, makes it exactly 23, so the trigger has to come up
  // before another shot leaves.
  ASSERT_TRUE(room.StepUntil([&] { return rifle->ClipRemain() <= rifle->clipSize - 23; }, 10.0f, 0.02f));
  rifle->TriggerUp();
  ASSERT_EQ(rifle->ClipRemain() + rifle->AmmoRemain(), 47);
  // A shotgun taken into the same slot throws the rifle down.
  cid->GetGun(0, 3, 8);
  // The game itself makes this pickup, so the test has no object to take a view id from and
  // searches by item id instead. Waiting for exactly one on each client means a missing or a
  // doubled drop fails.
  auto rifles_on = [&](Client& viewer) {
    std::vector<Item*> found;
    for (Item* item : viewer.scene().FindComponents<Item>()) {
      if (item->itemID == 2) found.push_back(item);
    }
    return found;
  };
  ASSERT_TRUE(
      room.StepUntil([&] { return rifles_on(a).size() == 1 && rifles_on(b).size() == 1 && rifles_on(c).size() == 1; }));
  for (Client* client : {&a, &b, &c}) EXPECT_EQ(rifles_on(*client)[0]->itemParam1, "47") << client->Name();
}

// The box and the kit are sent 5 and 9 but must keep their own 30 and 1. The shotgun gets empty
// data, so it must keep its placed 24 instead of falling to zero.
TEST_F(ItemRoomTest, CreationDataOnSuppliesIsIgnoredAndPlacedItemsKeepTheirAmount) {
  Item* box = MakeOnAll("Items/AmmoBox", {5});
  Item* kit = MakeOnAll("Items/FirstAidKit", {9});
  Item* gun = MakeOnAll("Items/Shotgun", {});
  ASSERT_NE(box, nullptr);
  ASSERT_NE(kit, nullptr);
  ASSERT_NE(gun, nullptr);
  for (Client* client : {&a, &b, &c}) {
    EXPECT_EQ(On(*client, box->gameObject())->itemParam1, "30") << client->Name();
    EXPECT_EQ(On(*client, kit->gameObject())->itemParam1, "1") << client->Name();
    EXPECT_EQ(On(*client, gun->gameObject())->itemParam1, "24") << client->Name();
  }
}

TEST_F(ItemRoomTest, AnItemTakenByOneClientDisappearsEverywhere) {
  Item* made = MakeOnAll("Items/HandGun", {});
  ASSERT_NE(made, nullptr);
  Item* on_b = On(b, made->gameObject());
  ASSERT_NE(on_b, nullptr);
  // The item was made by Ann, so Ben has to own it before he destroys it. A true result means only
  // that the request went out; ownership arrives while the room steps, hence the wait for IsMine.
  ASSERT_TRUE(on_b->netView->RequestOwnership());
  ASSERT_TRUE(room.StepUntil([&] { return on_b->netView->IsMine(); }));
  EXPECT_TRUE(room.Net(b).Destroy(*on_b->netView));
  const std::uint32_t id = on_b->netView->ViewId();
  EXPECT_TRUE(room.StepUntil([&] {
    // Ben's own client is checked along with the others, so the wait ends only when none of the
    // three can find the view.
    for (Client* client : {&a, &b, &c}) {
      if (room.Net(*client).FindView(id) != nullptr) return false;
    }
    return true;
  }));
}

}  // namespace
}  // namespace gb::test
