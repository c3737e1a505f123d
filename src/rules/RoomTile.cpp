#include "rules/RoomTile.h"

#include <cmath>

#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/level/LevelRoom.h"

namespace gb {

void RoomTile::RestartIds(Client& client) { client.Get<IdCounter>().roomTileID = 1; }

namespace {

std::vector<Ref<GameObject>> ObjectsOf(const std::vector<Transform*>& transforms) {
  std::vector<Ref<GameObject>> out;
  out.reserve(transforms.size());
  for (Transform* t : transforms) out.emplace_back(t != nullptr ? &t->gameObject() : nullptr);
  return out;
}

}  // namespace

RoomTile* RoomTile::AttachTo(LevelRoom& room) {
  auto* tile = room.gameObject().AddComponent<RoomTile>();
  tile->itemSpawnPoints = ObjectsOf(room.itemSpawnPoints);
  tile->dangers = ObjectsOf(room.dangers);
  tile->playerSpawnPoints = ObjectsOf(room.playerSpawnPoints);
  tile->monsterSpawnPoints = ObjectsOf(room.monsterSpawnPoints);
  tile->dangerEffects = ObjectsOf(room.dangerEffects);
  return tile;
}

void RoomTile::Awake() {
  IdCounter& ids = client().Get<IdCounter>();
  tileID = ids.roomTileID++;
}

// A tile starts as a normal room with its warning objects and gas effects off.
void RoomTile::Start() { BackNormal(); }

void RoomTile::StartDanger() {
  if (state_ == RoomState::Danger) return;
  state_ = RoomState::Danger;
  dangerOn_ = true;
  SwitchAll(dangers, true);
  SwitchAll(dangerEffects, true);
}

void RoomTile::PreDanger() {
  // The blink itself is the per-frame update's; nothing is switched here.
  if (state_ != RoomState::PreDanger) state_ = RoomState::PreDanger;
}

void RoomTile::BackNormal() {
  state_ = RoomState::Normal;
  dangerOn_ = false;
  SwitchAll(dangers, false);
  SwitchAll(dangerEffects, false);
}

void RoomTile::Update() {
  if (state_ != RoomState::PreDanger) return;
  // Phases of the game clock, so that all warned rooms of a client blink together.
  const double phase = std::floor(client().time().GameTime() / blinkInterval);
  const bool on = static_cast<long long>(phase) % 2 != 0;
  if (on == dangerOn_) return;
  dangerOn_ = on;
  SwitchAll(dangers, on);
}

void RoomTile::SwitchAll(const std::vector<Ref<GameObject>>& objects, bool on) {
  for (const Ref<GameObject>& object : objects) {
    if (object) object->SetActive(on);
  }
}

}  // namespace gb
