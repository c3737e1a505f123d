/*
 * Brings several clients from login to a running match by stepping one shared fixture, then reads
 * the outcome out of each client's own scene. The constructor only registers what has to happen
 * when GameRoom is built; Configure then edits the controller between the scene's build and its
 * Start. Joining must come before the roster and the roster before the load, since each step works
 * from what the one before left on the clients. Controllers, HUDs and characters are looked up
 * anew on each call, so a pointer from an earlier scene is not reused here.
 */
#include "support/MatchRoom.h"

#include <gtest/gtest.h>

#include "characters/Actor.h"
#include "characters/ActorManager.h"
#include "characters/PlayerLogic.h"
#include "content/GameContent.h"
#include "content/GameRoomScene.h"
#include "content/GameScenes.h"
#include "data/CoreDataManager.h"
#include "hud/GameUI.h"
#include "hud/GameUIResultPanel.h"
#include "hud/GameUITopPanel.h"
#include "match/GameRoomLogic.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/level/LevelGenerator.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Label.h"
#include "rules/GameLayers.h"
#include "rules/RoomTile.h"

namespace gb::test {
namespace {

// Notes when the match set-up ran: its Start comes right after the controller's, in the
// same frame.
class SetUpHook : public Component {
 public:
  explicit SetUpHook(std::function<void()> run) : run_(std::move(run)) {}
  void Start() override {
    if (run_) run_();
  }

 private:
  std::function<void()> run_;
};

// A missing label gives a marker text instead of a crash, so a failed comparison shows the cause.
std::string TextOf(const Ref<Label>& label) { return label ? label->Text() : std::string("<no label>"); }

}  // namespace

// The callbacks keep `this` and read the fields only when GameRoom is built, so a test may still
// set holdBack, playerControl and configure after construction, up to the load. Nicknames have to
// differ: holdBack and setUpTime tell clients apart by name.
MatchRoom::MatchRoom(const std::vector<std::string>& nicknames, MatchLevel match_level)
    : level(std::move(match_level)) {
  room.RegisterEverywhere([this](Client& client) {
    GameContent::RegisterPrefabs(client);
    GameScenes::Register(client);
    EXPECT_TRUE(CoreDataManager::Init(client));
    client.scenes().Register(GameRoomScene::kName, [this, &client](Scene& scene) {
      GameRoomLogic* logic = GameRoomScene::Build(scene);
      Configure(client, *logic);
      logic->gameObject().AddComponent<SetUpHook>([this, &client] { setUpTime[client.Name()] = room.Network().Now(); });
    });
  });
  // The fixture owns the clients; these pointers hold only as long as a client is not removed from
  // it. Their order is the index C() takes.
  for (const std::string& name : nicknames) clients_.push_back(&room.AddClient(name));
}

void MatchRoom::JoinAll() {
  for (Client* c : clients_) ASSERT_TRUE(room.ConnectAndJoin(*c)) << c->Name();
  // A join reaches the other clients only in later steps. With three clients, each list must have
  // 3 entries before the roster is taken, or a client would start without some player.
  ASSERT_TRUE(room.StepUntil([&] {
    for (Client* c : clients_) {
      if (Net(*c).PlayerList().size() != clients_.size()) return false;
    }
    return true;
  }));
}

void MatchRoom::TakeRoster() {
  for (Client* c : clients_) {
    // Each client gets the same seed. The 0 only fills in for hand-placed rooms: Configure tests
    // whether a seed is present, so an explicit seed of 0 still uses the generator.
    GameRoomLogic::Shared(*c).dungeonSeed = level.seed.value_or(0);
    GameRoomLogic::AddPlayersAtPrepare(*c);
  }
}

void MatchRoom::LoadGameRoom() {
  Net(C(0)).LoadLevel(GameRoomScene::kName);
  // Waits for each pair of viewer and owner: three clients with one held back need 3 x 2 = 6
  // character copies.
  ASSERT_TRUE(room.StepUntil([&] {
    for (Client* viewer : clients_) {
      if (!InGameRoom(*viewer)) return false;
      for (Client* owner : clients_) {
        if (holdBack.count(owner->Name()) == 0 && ActorOn(*viewer, *owner) == nullptr) return false;
      }
    }
    return true;
  })) << "every client in GameRoom with every character";
}

// The game's own set-up runs in the controller's Start; a test changes only what the scene
// would configure: the controller's fields, a level of hand-placed rooms instead of the
// generator, and the players that never get a character.
void MatchRoom::Configure(Client& client, GameRoomLogic& logic) {
  // Runs first, so the assignments below win: local.spawn is always set from holdBack, and the
  // level links are replaced when there is no seed.
  if (configure) configure(logic);
  if (!level.seed) {
    logic.links.dungeon = Ref<LevelGenerator>();
    logic.links.placedLevelCenter = level.center;
    logic.links.placedLevelSize = level.size;
    BuildRooms(logic.scene());
  }
  logic.local.spawn = holdBack.count(client.Name()) == 0;
  if (!playerControl) {
    if (auto* control = logic.gameObject().GetComponent<PlayerLogic>()) logic.scene().Destroy(control);
  }
}

RoomTile* AddRoomTile(Scene& scene, const std::string& name, Transform* parent, const Vec3& position) {
  GameObject* object = scene.CreateObject(name, parent);
  object->transform().SetPosition(position);
  object->SetLayer(layers::kRoomTile);
  auto* volume = object->AddComponent<BoxCollider>();
  volume->isTrigger = true;
  volume->isStatic = true;
  volume->size = Vec3(12.0f, 6.0f, 12.0f);
  // Half the height of 6 lifts the box onto the origin: a room at (20, 0, 0) covers x 14 to 26, y
  // 0 to 6 and z -6 to 6.
  volume->center = Vec3(0.0f, 3.0f, 0.0f);
  return object->AddComponent<RoomTile>();
}

std::vector<RoomTile*> MatchRoom::BuildRooms(Scene& scene) {
  std::vector<RoomTile*> tiles;
  {
    Scene::BuildScope build(scene);
    GameObject* root = scene.CreateObject("Level");
    // One floor under everything the tests place, so characters stand instead of falling.
    GameObject* floor = scene.CreateObject("Floor", &root->transform());
    floor->SetLayer(layers::kDefault);
    // The floor is 1 thick and centred 0.5 lower, so its top lies exactly at level.center's
    // height, whatever the heights of the rooms.
    floor->transform().SetPosition(level.center + Vec3(0.0f, -0.5f, 0.0f));
    auto* ground = floor->AddComponent<BoxCollider>();
    ground->isStatic = true;
    ground->size = Vec3(1000.0f, 1.0f, 1000.0f);
    for (std::size_t i = 0; i < level.rooms.size(); ++i) {
      RoomTile* tile = AddRoomTile(scene, "Room" + std::to_string(i + 1), &root->transform(), level.rooms[i]);
      GameObject* object = &tile->gameObject();
      tile->dangers.emplace_back(scene.CreateObject("Warning", &object->transform()));
      tile->dangerEffects.emplace_back(scene.CreateObject("Gas", &object->transform()));
      GameObject* spawn = scene.CreateObject("PlayerSpawn", &object->transform());
      spawn->transform().SetLocalPosition(Vec3(0.0f, 0.1f, 0.0f));
      tile->playerSpawnPoints.emplace_back(spawn);
      for (int k = 0; k < level.itemSpawnsPerRoom; ++k) {
        GameObject* spot = scene.CreateObject("ItemSpawn", &object->transform());
        // Spots are 0.25 apart from x = -5, so k = 4 lies at -4; from k = 45 on they would lie
        // outside the 12-wide volume.
        spot->transform().SetLocalPosition(Vec3(-5.0f + 0.25f * static_cast<float>(k), 0.1f, 3.0f));
        tile->itemSpawnPoints.emplace_back(spot);
        // The empty entries shift the indices: 8 spots give 10 entries, with the empty ones at 4
        // and 9.
        if (k % 4 == 3) tile->itemSpawnPoints.emplace_back();
      }
      tiles.push_back(tile);
    }
  }
  return tiles;
}

Actor* MatchRoom::MakeCharacter(Client& client) {
  GameRoomLogic* logic = Logic(client);
  return logic != nullptr ? logic->SpawnLocalPlayer() : nullptr;
}

bool MatchRoom::InGameRoom(Client& client) {
  return client.scene().Name() == GameRoomScene::kName && Logic(client) != nullptr;
}

int MatchRoom::Number(Client& client) { return Net(client).LocalNumber(); }

GameRoomLogic* MatchRoom::Logic(Client& client) { return client.scene().FindComponent<GameRoomLogic>(true); }

GameUI* MatchRoom::Hud(Client& client) { return client.scene().FindComponent<GameUI>(true); }

// The number comes from the owner's client and the character from the viewer's scene, so the
// result is the viewer's copy. Null before the viewer is in GameRoom, which lets LoadGameRoom poll
// it.
Actor* MatchRoom::ActorOn(Client& viewer, Client& owner) {
  if (viewer.scene().Name() != GameRoomScene::kName) return nullptr;
  return ActorManager::Instance(viewer.scene()).FindActor(Number(owner), true);
}

RoomTile* MatchRoom::Tile(Client& client, int tile_id) {
  GameRoomLogic* logic = Logic(client);
  return logic != nullptr ? logic->GetRoomTileByID(tile_id) : nullptr;
}

// This and the readers below use the HUD without a null check, so call them only once the client
// is in GameRoom.
std::string MatchRoom::MessageText(Client& client) { return TextOf(Hud(client)->messageText); }

bool MatchRoom::MessageShown(Client& client) {
  GameUI* hud = Hud(client);
  // Active in the hierarchy, so a panel under a switched-off parent counts as hidden.
  return hud->messagePanel && hud->messagePanel->ActiveInHierarchy();
}

std::string MatchRoom::KillCountText(Client& client) { return TextOf(Hud(client)->topPanel->killCountText); }

std::string MatchRoom::LiveCountText(Client& client) { return TextOf(Hud(client)->topPanel->liveCountText); }

bool MatchRoom::ResultShown(Client& client) {
  GameUI* hud = Hud(client);
  return hud->resultPanel && hud->resultPanel->gameObject().ActiveInHierarchy();
}

// These read the labels whether or not the panel is showing; check ResultShown first when that
// matters.
std::string MatchRoom::ResultRank(Client& client) { return TextOf(Hud(client)->resultPanel->rankText); }
std::string MatchRoom::ResultTotal(Client& client) { return TextOf(Hud(client)->resultPanel->totalNumText); }
std::string MatchRoom::ResultName(Client& client) { return TextOf(Hud(client)->resultPanel->playerName); }
std::string MatchRoom::ResultKills(Client& client) { return TextOf(Hud(client)->resultPanel->killNumText); }
std::string MatchRoom::ResultExp(Client& client) { return TextOf(Hud(client)->resultPanel->rewardExpText); }
std::string MatchRoom::ResultGold(Client& client) { return TextOf(Hud(client)->resultPanel->rewardGoldText); }

}  // namespace gb::test
