#include "content/GameContent.h"

#include "content/GameSounds.h"
#include "content/ItemPrefabs.h"
#include "content/LaserGunPrefab.h"
#include "content/MonsterPrefab.h"
#include "content/PlayerPrefab.h"
#include "content/WeaponPrefabs.h"
#include "content/WeaponTable.h"
#include "rules/GameLayers.h"

namespace gb {

void GameContent::RegisterPrefabs(Client& client) {
  // The layer names first: the first scene's physics world reads its matrix by them. A client
  // that registers one family alone names the layers itself.
  GameLayers::Name(client);
  // One line per content family; each registers its own prefabs and materials.
  GameSounds::Register();
  PlayerPrefab::Register(client);
  ItemPrefabs::Register(client);
  MonsterPrefab::Register(client);
  LaserGunPrefab::Register(client);
  WeaponPrefabs::Register(client);
  WeaponTable::RegisterHitLimits(client);
}

}  // namespace gb
