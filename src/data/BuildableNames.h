#pragma once
// BuildableNames: finds the records of the data tables that name something the game
// cannot build: a weapon, item or pooled resource whose object template is not
// registered, a weapon record (WeaponData) for a weapon the weapon table does not name,
// or one whose pickup item the item table does not name. A table that loads well can
// still hold such a name; in a match it surfaces only when that weapon or effect is first
// needed, as a shot that never leaves or a pickup that never appears, so it is caught here.
//
// Runs on tables that already read without errors. Each finding is a DataError with the
// table's file and the record number, so the author can find the line.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/DataError.h"

namespace gb {

class BuildableNames {
 public:
  // The text of one table and the name it is reported under (its file).
  struct Table {
    std::string shown;
    std::string bytes;
  };
  struct Tables {
    Table weaponPrefab, itemPrefab, resourceData, weaponData;
  };
  using CanBuild = std::function<bool(std::string_view resource)>;

  static std::vector<DataError> Find(const Tables& tables, const CanBuild& can_build);
};

}  // namespace gb
