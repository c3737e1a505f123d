#pragma once
// CoreDataTables: the game's four data tables of one client, loaded once and kept across
// scene changes (reach them with CoreDataManager::Tables(client)). The table objects live
// as long as the client; loading clears and refills them in place, so references to them
// stay valid.
//
// Not loaded -> Init() -> loaded; Uninit() empties them and goes back. A failed Init
// leaves the tables not loaded (what was read before the failure stays until the next
// Init clears it), logs the failure and keeps it in LastError(); the next Init starts
// over from the first table.
#include <map>
#include <optional>
#include <string>

#include "data/DataError.h"
#include "data/SimpleData.h"
#include "data/WeaponData.h"

namespace gb {

class Client;

class CoreDataTables {
 public:
  explicit CoreDataTables(Client& client);
  CoreDataTables(const CoreDataTables&) = delete;
  CoreDataTables& operator=(const CoreDataTables&) = delete;

  // Loads the four tables unless they are loaded; false when a table fails.
  bool Init();
  void Uninit();
  bool Reload();
  const std::optional<DataError>& LastError() const { return lastError_; }

  bool inited = false;
  std::string weaponPrefabFileName = "Data/WeaponPrefab";
  std::string itemPrefabFileName = "Data/ItemPrefab";
  std::string resourceDataFileName = "Data/ResourceData";
  std::string weaponDataFileName = "Data/WeaponData";
  SimpleData weaponPrefab;  // weapon id -> weapon resource ("Icons/" + it names the icon)
  SimpleData itemPrefab;    // item id -> pickup item resource
  SimpleData resourceData;  // resource id -> pooled object (or grenade) resource
  // weapon id -> record; a missing id is the caller's error, so look up with find().
  std::map<int, WeaponData> weaponData;

 private:
  void Clear();

  Client& client_;
  bool loading_ = false;
  std::optional<DataError> lastError_;
};

}  // namespace gb
