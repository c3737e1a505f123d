#pragma once
// CoreDataManager: the component that loads the game's data tables when it is created in
// a scene, and the entry to them. The tables themselves are per-client state
// (CoreDataTables), so they survive scene changes and several clients in one process each
// have their own.
#include "data/CoreDataTables.h"
#include "platform/engine/Component.h"

namespace gb {

class Client;

class CoreDataManager : public Component {
 public:
  static CoreDataTables& Tables(Client& client);
  // Loads the tables unless they are loaded; false (and the failure logged) when one fails.
  static bool Init(Client& client) { return Tables(client).Init(); }
  static void Uninit(Client& client) { Tables(client).Uninit(); }
  static bool Reload(Client& client) { return Tables(client).Reload(); }

  void Awake() override;
};

}  // namespace gb
