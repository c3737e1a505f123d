#pragma once
// WeaponData: one record of "Data/WeaponData": the pickup item that stands for a weapon
// when it lies on the floor.
#include <tuple>

namespace gb {

struct WeaponData {
  int weaponID = 0;  // the weapon's gunID; the table's key
  int itemID = 0;    // key in itemPrefab of the pickup for this weapon (0 when the record has no cell for it)

  static constexpr auto Fields() { return std::tuple{&WeaponData::weaponID, &WeaponData::itemID}; }
};

}  // namespace gb
