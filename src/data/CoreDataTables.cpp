/*
 * Fills the four tables in a fixed order and marks them loaded only after the last one succeeds.
 * Uninit empties loaded tables, and Reload is Uninit followed by Init.
 */
#include "data/CoreDataTables.h"

#include "common/Log.h"
#include "data/SortedListExt.h"
#include "platform/engine/Client.h"

namespace gb {

CoreDataTables::CoreDataTables(Client& client)
    : weaponPrefab(client), itemPrefab(client), resourceData(client), client_(client) {}

bool CoreDataTables::Init() {
  if (inited) return true;
  // A table reader that queried the tables while they load would start the load again.
  if (loading_) return false;
  loading_ = true;
  // A failed load leaves partial tables with inited false, which Uninit skips, so they are emptied
  // here.
  Clear();
  try {
    weaponPrefab.Init(weaponPrefabFileName);
    itemPrefab.Init(itemPrefabFileName);
    resourceData.Init(resourceDataFileName);
    SortedListExt::ReadCsv(client_, weaponData, weaponDataFileName);
  } catch (const DataError& e) {
    // Without this reset the guard above would refuse every later Init.
    loading_ = false;
    lastError_ = e;
    log::Error("Data tables not loaded: {}", e.what());
    return false;
  }
  loading_ = false;
  lastError_.reset();
  inited = true;
  return true;
}

void CoreDataTables::Uninit() {
  if (!inited) return;
  Clear();
  inited = false;
}

bool CoreDataTables::Reload() {
  Uninit();
  return Init();
}

void CoreDataTables::Clear() {
  weaponPrefab.Clear();
  itemPrefab.Clear();
  resourceData.Clear();
  weaponData.clear();
}

}  // namespace gb
