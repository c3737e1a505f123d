/*
 * Counts down to the next wave on each client but lets only the master create monsters. A wave
 * first enters the monsters already in the scene into the table, then fills free slots until the
 * wave is done or the table is full. The countdown is streamed from the writing client, so the
 * others follow its schedule.
 */
#include "monsters/GameMonsterManager.h"

#include <algorithm>
#include <cmath>

#include "common/Log.h"
#include "monsters/Mob.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetStream.h"

namespace gb {

// What counts is the object, not its health: a dead monster keeps its slot until its object is
// destroyed.
bool GameMonsterManager::Taken(const Ref<GameObject>& slot) { return slot && !slot->IsDestroyed(); }

int GameMonsterManager::TakenSlots() const {
  return static_cast<int>(std::count_if(monsters.begin(), monsters.end(), Taken));
}

int GameMonsterManager::FreeSlot() const {
  for (std::size_t i = 0; i < monsters.size(); ++i) {
    if (!Taken(monsters[i])) return static_cast<int>(i);
  }
  return -1;
}

void GameMonsterManager::Start() {
  spawnTimer_ = spawnStartDelay;
  // The table size is the cap on monsters; a negative count gives no slots, so no wave creates
  // anything.
  monsters.assign(static_cast<std::size_t>(std::max(maxZombieCount, 0)), Ref<GameObject>());
}

void GameMonsterManager::Update() {
  spawnTimer_ -= client().time().DeltaTime();
  if (spawnTimer_ > 0.0f) return;
  spawnTimer_ = spawnInterval;
  if (NetClient* net = client().Find<NetClient>()) SpawnWave(*net);
}

void GameMonsterManager::SpawnWave(NetClient& net) {
  if (!net.IsMasterClient() || monsterSpawnPoints.empty() || maxZombiePerSpawm <= 0) return;
  AdoptExistingMonsters();
  Random& random = client().random();
  for (int i = 0; i < maxZombiePerSpawm; ++i) {
    const int slot = FreeSlot();
    // With 40 slots and 35 taken, a wave of 10 makes 5 and stops here.
    if (slot < 0) return;
    const int k = random.Range(0, static_cast<int>(monsterSpawnPoints.size()));
    const Vec3& at = monsterSpawnPoints[static_cast<std::size_t>(k)];
    GameObject* monster = net.InstantiateRoomObject(monsterPrefabName, at, kIdentityRotation);
    // A creation that fails leaves its slot free; the wave goes on.
    if (monster == nullptr) continue;
    monsters[static_cast<std::size_t>(slot)] = Ref<GameObject>(monster);
  }
}

void GameMonsterManager::AdoptExistingMonsters() {
  for (Mob* mob : scene().FindComponents<Mob>(true)) {
    GameObject* object = &mob->gameObject();
    if (object->IsDestroyed()) continue;
    const bool held = std::any_of(monsters.begin(), monsters.end(),
                                  [object](const Ref<GameObject>& slot) { return slot.get() == object; });
    // Without this check a monster could take up a second slot and lower the cap.
    if (held) continue;
    const int slot = FreeSlot();
    if (slot < 0) return;
    monsters[static_cast<std::size_t>(slot)] = Ref<GameObject>(object);
  }
}

void GameMonsterManager::OnNetSerialize(NetStream& stream) {
  if (stream.IsWriting()) {
    stream.SendNext(spawnTimer_);
    return;
  }
  const float timer = stream.ReceiveNext<float>();
  // A failed read keeps the local countdown; an infinite value would never run down to a wave.
  if (!stream.Failed() && std::isfinite(timer)) spawnTimer_ = timer;
}

}  // namespace gb
