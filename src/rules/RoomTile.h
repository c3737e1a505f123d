#pragma once
// RoomTile: one room of the generated level, on the room piece's root object (which also
// carries the room's trigger volume on the "RoomTile" layer). It hands out the room's id,
// the same on every client because every client builds the same level in the same order,
// and shows the room's danger state: warning objects blink while the room is warned
// (PreDanger), warning objects and gas effects are on once it is dangerous (Danger).
// State changes come only from the match controller's danger call (or BackNormal).
#include <vector>

#include "common/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace gb {

class GameObject;
class LevelRoom;

class RoomTile : public Component {
 public:
  enum class RoomState { Normal = 0, PreDanger = 1, Danger = 2 };

  // The next id to hand out, one counter per client. The match controller restarts it at
  // 1 before the level is generated, so the rooms of a match are 1, 2, 3 ... in creation
  // order.
  struct IdCounter {
    int roomTileID = 1;
  };
  static void RestartIds(Client& client);
  // Puts a tile on a generated room's object with the room's spawn points, warning
  // objects and gas effects; called for each room as the generator makes it, so the ids
  // follow the generator's order.
  static RoomTile* AttachTo(LevelRoom& room);

  // Length of one on or off phase of the warning blink, seconds.
  static constexpr float blinkInterval = 0.5f;

  // Room piece configuration; empty (destroyed or unset) entries are skipped.
  std::vector<Ref<GameObject>> itemSpawnPoints;
  std::vector<Ref<GameObject>> dangers;
  std::vector<Ref<GameObject>> playerSpawnPoints;
  std::vector<Ref<GameObject>> monsterSpawnPoints;
  std::vector<Ref<GameObject>> dangerEffects;

  int tileID = 0;
  float distanceToDangerCenter = 0.0f;
  // Raised every physics step a character stands in the room, with the character's object.
  // The monsters staying in the room listen from their entering (in that order) until they
  // are destroyed, and take the character as their target.
  Event<GameObject&> characterStays;

  bool IsDanger() const { return state_ == RoomState::Danger; }
  bool IsPreDanger() const { return state_ == RoomState::PreDanger; }
  RoomState State() const { return state_; }
  bool DangerOn() const { return dangerOn_; }

  void StartDanger();
  void PreDanger();
  void BackNormal();

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  static void SwitchAll(const std::vector<Ref<GameObject>>& objects, bool on);

  RoomState state_ = RoomState::Normal;
  bool dangerOn_ = false;
};

}  // namespace gb
