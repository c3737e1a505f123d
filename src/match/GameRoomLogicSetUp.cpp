// GameRoomLogic: the match set-up, once before the first frame, on every client (the items
// on the master only), and the matchmaking road to the next match after NextMatch.
#include <algorithm>

#include "characters/Actor.h"
#include "common/Log.h"
#include "data/CoreDataManager.h"
#include "hud/GameMiniMap.h"
#include "hud/GameUI.h"
#include "hud/MatchHud.h"
#include "match/CommonNetwork.h"
#include "match/GameRoomLogic.h"
#include "match/LocalCharacter.h"
#include "monsters/GameMonsterManager.h"
#include "platform/audio/IAudio.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelGenerator.h"
#include "platform/level/LevelRoom.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/net/NetClient.h"
#include "platform/render/FollowCameraRig.h"
#include "rules/RoomTile.h"
#include "rules/SceneNames.h"

namespace gb {

void GameRoomLogic::Start() { SetUp(); }

// The order matters: BuildLevel comes first because it centres the danger zone that SetUpRoomTiles
// measures the rooms against and returns the tiles whose markers CollectSpawnPoints reads.
// SpawnLocalPlayer can then only choose among those collected points.
void GameRoomLogic::SetUp() {
  // A stranded client goes straight on to the next match; returning here means no level is built
  // and no listener is added.
  if (rejoin_.Stranded()) {
    NextMatch();
    return;
  }
  clock.Start();
  if (links.gameUI) {
    links.gameUI->HidePanel(GameUI::InfoBannerPanel | GameUI::MessagePanel | GameUI::ResultPanel);
  }
  const std::vector<RoomTile*> tiles = BuildLevel();
  // Built only now, so that the mesh covers the rooms BuildLevel has just made.
  if (links.navMeshSurface) links.navMeshSurface->BuildNavMesh();
  SetUpRoomTiles(tiles);
  CollectSpawnPoints(tiles);
  roster.playerIDs.clear();
  for (const NetPlayer& p : net().PlayerList()) roster.playerIDs.push_back(p.number);
  std::sort(roster.playerIDs.begin(), roster.playerIDs.end());

  // Back after a restart, the character from before is taken once the room has made it
  // here (Update); until then nothing is followed.
  Actor* character = local.spawn && !rejoin_.Active() ? SpawnLocalPlayer() : nullptr;
  FollowLocalCharacter(character);
  if (links.gameUI) {
    // The listeners hold a Ref and test it, so a click that comes after this controller is gone
    // does nothing.
    Ref<GameRoomLogic> self(this);
    nextMatchHandle_ = links.gameUI->AddNextMatchListener([self] {
      if (self) self->NextMatch();
    });
    miniMapToggleHandle_ = links.gameUI->miniMapToggleAction.Add([self](bool on) {
      if (self) self->MiniMapToggleAction(on);
    });
  }
  IAudio::Of(client()).PlayMusic("GameMusic");
  // After a restart the items placed at the start come back with the room.
  if (!rejoin_.Active()) SpawnItems();
  if (links.matchHud) {
    links.matchHud->SetRoster(roster.Players());
    links.matchHud->Show();
  }
}

std::vector<RoomTile*> GameRoomLogic::BuildLevel() {
  // A level placed by hand has no generator: its bounds come from the links and its tiles from the
  // scene.
  if (!links.dungeon) {
    SetUpDangerZone(links.placedLevelCenter, links.placedLevelSize);
    return scene().FindComponents<RoomTile>(true);
  }
  LevelGenerator& generator = *links.dungeon;
  // The danger calls name a room by tile ID, which each client looks up in its own level, so all
  // must build from the same seed.
  generator.seed = Shared(client()).dungeonSeed;
  // Attached just for this one run, so that every generated room gets its RoomTile before the
  // tiles are gathered below. It is removed ahead of the failure check, so neither outcome leaves
  // it behind.
  const EventHandle attach = generator.roomCreated.Add([](LevelRoom& room) { RoomTile::AttachTo(room); });
  const bool built = generator.Generate();
  generator.roomCreated.Remove(attach);
  if (!built) {
    log::Error("Level {} could not be generated: {}", generator.seed, generator.LastError());
    // The set-up goes on with no tiles: no spawn points are collected, SpawnLocalPlayer returns
    // null and the camera follows nothing.
    return {};
  }
  SetUpDangerZone(generator.Bounds().center, generator.Bounds().size);
  return generator.gameObject().GetComponentsInChildren<RoomTile>();
}

// Refills both lists from the start, so a repeated call does not double the points. Markers whose
// object is gone are skipped, and without a monster manager only the player points are gathered.
void GameRoomLogic::CollectSpawnPoints(const std::vector<RoomTile*>& tiles) {
  local.spawnPoints.clear();
  GameMonsterManager* monsters = links.monsterManager.get();
  if (monsters != nullptr) monsters->monsterSpawnPoints.clear();
  for (RoomTile* tile : tiles) {
    for (const Ref<GameObject>& spawn : tile->playerSpawnPoints) {
      if (spawn) local.spawnPoints.push_back(spawn->transform().Position());
    }
    if (monsters == nullptr) continue;
    for (const Ref<GameObject>& spawn : tile->monsterSpawnPoints) {
      if (spawn) monsters->monsterSpawnPoints.push_back(spawn->transform().Position());
    }
  }
}

Actor* GameRoomLogic::SpawnLocalPlayer() {
  if (local.spawnPoints.empty()) {
    log::Error("The level has no player spawn point: no character for this player");
    return nullptr;
  }
  // The upper bound is exclusive: with 4 points, k is 0 to 3. The empty list was turned away
  // above, so the range holds at least index 0.
  const int k = client().random().Range(0, static_cast<int>(local.spawnPoints.size()));
  Actor* actor = LocalCharacter::Create(client(), local.spawnPoints[static_cast<std::size_t>(k)]);
  // May hold null when Create failed; CalculatePlayerLive tests for that before it declares a win.
  local.actor = Ref<Actor>(actor);
  return actor;
}

void GameRoomLogic::SpawnItems() {
  // These are networked room objects: if each client placed them, every spot would be filled once
  // per client.
  if (!net().IsMasterClient()) return;
  std::vector<RoomTile*> tiles;
  if (links.dungeon) {
    GameObject* root = links.dungeon->Root() != nullptr ? links.dungeon->Root() : links.dungeon->Level();
    if (root != nullptr) tiles = root->GetComponentsInChildren<RoomTile>();
  } else {
    tiles = scene().FindComponents<RoomTile>(true);
  }
  std::vector<Vec3> spots;
  for (RoomTile* tile : tiles) {
    for (const Ref<GameObject>& spot : tile->itemSpawnPoints) {
      if (spot) spots.push_back(spot->transform().Position());
    }
  }
  SimpleData& items = CoreDataManager::Tables(client()).itemPrefab;
  Random& random = client().random();
  for (const Vec3& at : spots) {
    // Each spot draws on its own: 0.5 leaves it empty, 0.8 goes on to pick an item. An item table
    // with nothing to give also leaves the spot empty.
    if (random.Value() < 0.7f) continue;
    const std::optional<std::string> resource = items.GetRandomValue();
    if (!resource) continue;
    net().InstantiateRoomObject(*resource, at, kIdentityRotation, 0);
  }
}

// With a null character the rig and minimap are still switched on, but have no target, and the
// camera stays where it is.
void GameRoomLogic::FollowLocalCharacter(Actor* character) {
  Transform* follow = character != nullptr ? &character->transform() : nullptr;
  if (links.playerCameraRig) {
    links.playerCameraRig->SetTarget(follow);
    links.playerCameraRig->SetEnabled(true);
    // Puts the rig at the character at once, so that it does not start from its old place.
    if (follow != nullptr) links.playerCameraRig->SetPosition(follow->Position());
  }
  if (links.miniMap) {
    links.miniMap->followTarget = character != nullptr ? Ref<GameObject>(&character->gameObject()) : Ref<GameObject>();
    links.miniMap->dungeon = links.dungeon;
    links.miniMap->gameObject().SetActive(true);
  }
  IAudio::Of(client()).SetMusicFollow(follow);
}

void GameRoomLogic::MiniMapToggleAction(bool on_off) {
  if (links.bigMap) links.bigMap->SetActive(on_off);
}

// The road to the next match runs through these callbacks: connected, try a random room of this
// client's group, create one for the same group if none can be joined, and once in a room the
// master loads the prepare scene.
void GameRoomLogic::OnConnectedToMaster() { CommonNetwork::JoinRandomRoom(net(), CommonNetwork::GroupOf(client())); }

void GameRoomLogic::OnJoinRandomFailed(int code, const std::string& message) {
  CommonNetwork::CreateRoom(net(), CommonNetwork::GroupOf(client()));
}

void GameRoomLogic::OnJoinedRoom() {
  if (!net().IsMasterClient()) return;
  log::Info("Master Client load room");
  net().LoadLevel(SceneNames::kPrepareRoom);
}

}  // namespace gb
