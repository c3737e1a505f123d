#pragma once
// The pickup resources of the item table: "Items/HandGun" ... "Items/LaserGun" (a weapon
// lying on the floor, its id the weapon id), "Items/FirstAidKit" and "Items/AmmoBox".
// Each is a networked object on the "Item" layer with a trigger volume (which the
// character's pickup check looks for), an Item, and its look from WeaponVisuals on a
// bobbing child "ItemObject". Every item's configuration is one row of kItems.
#include <string>
#include <vector>

namespace gb {

class Client;

class ItemPrefabs {
 public:
  struct Row {
    const char* path;
    int itemType;  // Item::ItemType
    int itemID;
    const char* amount;  // itemParam1: rounds, kits or hit points
    const char* description;
  };
  static const std::vector<Row>& Items();

  static void Register(Client& client);
};

}  // namespace gb
