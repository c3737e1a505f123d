/*
 * Hands out the client's tables and loads them when the component awakes.
 */
#include "data/CoreDataManager.h"

#include "platform/engine/Client.h"

namespace gb {

CoreDataTables& CoreDataManager::Tables(Client& client) { return client.Get<CoreDataTables>(); }

void CoreDataManager::Awake() { Init(client()); }

}  // namespace gb
