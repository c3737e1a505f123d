#include "content/ItemPrefabs.h"

#include "content/WeaponVisuals.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/SphereCollider.h"
#include "rules/GameLayers.h"
#include "weapons/Item.h"

namespace gb {
namespace {

// How high the visual rises above where it rests, and how wide the pickup reaches: a
// character (radius 0.4) walking past within about a unit of the centre takes it.
constexpr float kWaveHeight = 0.25f;
constexpr float kTriggerRadius = 0.6f;

void BuildItem(GameObject& root, const ItemPrefabs::Row& row) {
  Scene& scene = root.scene();
  root.SetLayer(layers::kItem);
  root.AddComponent<NetworkView>();
  auto* trigger = root.AddComponent<SphereCollider>();
  trigger->isTrigger = true;
  trigger->radius = kTriggerRadius;
  trigger->center = Vec3(0.0f, 0.5f, 0.0f);

  GameObject* look = scene.CreateObject("ItemObject", &root.transform());
  look->SetLayer(layers::kItem);
  look->transform().SetLocalPosition(Vec3(0.0f, 0.1f, 0.0f));
  WeaponVisuals::Of(root.client()).AddPickup(root, *look, row.itemID);

  auto* item = root.AddComponent<Item>();
  item->itemType = static_cast<Item::ItemType>(row.itemType);
  item->itemID = row.itemID;
  item->itemDescription = row.description;
  item->itemParam1 = row.amount;
  item->itemObject = Ref<GameObject>(look);
  item->waveHeight = kWaveHeight;
}

}  // namespace

const std::vector<ItemPrefabs::Row>& ItemPrefabs::Items() {
  // A weapon's amount is the ammunition it comes with when it is placed at the start of a
  // match or dropped by a monster (a gun dropped by a player carries its own count).
  static const std::vector<Row> kItems{
      {"Items/HandGun", Item::Weapon, 1, "48", "Hand gun"},
      {"Items/Rifle", Item::Weapon, 2, "90", "Rifle"},
      {"Items/Shotgun", Item::Weapon, 3, "24", "Shotgun"},
      {"Items/GrenadeLauncher", Item::Weapon, 4, "8", "Grenade launcher"},
      {"Items/CircleGun", Item::Weapon, 5, "40", "Circle gun"},
      {"Items/LaserGun", Item::Weapon, 6, "60", "Energy laser"},
      {"Items/FirstAidKit", Item::Usable, Item::FirstAid, "1", "First-aid kit"},
      {"Items/AmmoBox", Item::Consumable, Item::AmmoBox, "30", "Ammunition box"},
  };
  return kItems;
}

void ItemPrefabs::Register(Client& client) {
  for (const Row& row : Items()) {
    client.resources().RegisterPrefab(row.path, [row](GameObject& root) { BuildItem(root, row); });
  }
}

}  // namespace gb
