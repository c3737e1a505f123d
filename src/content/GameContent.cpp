#include "content/GameContent.h"

#include "content/GameSounds.h"
#include "content/ItemPrefabs.h"
#include "content/LaserGunPrefab.h"
#include "content/MonsterPrefab.h"
#include "content/PlayerPrefab.h"
#include "content/WeaponPrefabs.h"
#include "content/WeaponSpecs.h"

namespace gb {

void GameContent::RegisterPrefabs(Client& client) {
  // One line per content family; each registers its own prefabs and materials.
  GameSounds::Register();
  PlayerPrefab::Register(client);
  ItemPrefabs::Register(client);
  MonsterPrefab::Register(client);
  LaserGunPrefab::Register(client);
  WeaponPrefabs::Register(client);
  WeaponSpecs::RegisterHitLimits(client);
}

}  // namespace gb
