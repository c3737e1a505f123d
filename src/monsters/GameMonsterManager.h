#pragma once
// GameMonsterManager: brings monsters into a running match. After a start delay and then
// at a fixed interval, the master creates a wave of monsters (room objects) at random
// monster spawn points of the level, up to a fixed number alive at once; a slot of its
// table comes free when its monster is destroyed.
//
// It sits on a scene object with a fixed view id, so the master streams its wave timer:
// a client that becomes master goes on with the same schedule instead of starting a wave
// of its own at once, and before each wave it takes the monsters that earlier masters
// made into its table, so a change of master never doubles the monsters alive.
#include <string>
#include <vector>

#include "common/MathTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/net/NetObserver.h"

namespace gb {

class GameObject;
class NetClient;

class GameMonsterManager : public Component, public NetObserver {
 public:
  // Configuration, in declaration order.
  int maxZombieCount = 40;
  float spawnStartDelay = 30.0f;
  float spawnInterval = 30.0f;
  int maxZombiePerSpawm = 10;
  std::string monsterPrefabName = "Monsters/Monster001";
  // Filled by the match set-up before the first wave.
  std::vector<Vec3> monsterSpawnPoints;
  // One slot per monster; empty, or holding a destroyed monster, means free.
  std::vector<Ref<GameObject>> monsters;

  float SpawnTimer() const { return spawnTimer_; }
  // Slots that hold a monster now.
  int TakenSlots() const;

  void Start() override;
  void Update() override;
  void OnNetSerialize(NetStream& stream) override;

 private:
  void SpawnWave(NetClient& net);
  // Puts monsters this table does not hold (made by an earlier master) into free slots.
  void AdoptExistingMonsters();
  int FreeSlot() const;
  static bool Taken(const Ref<GameObject>& slot);

  float spawnTimer_ = 0.0f;
};

}  // namespace gb
