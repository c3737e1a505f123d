#pragma once
// GameRoomLogic: the one controller of a match, on a room-owned object of the "GameRoom"
// scene (its NetworkView has a fixed scene view id, so the current master writes its
// state stream). Every client runs its own: it keeps its own roster flags and decides for
// itself who is dead, how many live and its own rank, from the character events it sees.
// The master alone counts down the wait for players that never arrive and decides which
// rooms of the level are warned and poisoned; the others follow its remote calls and take
// over the streamed timer if they become master.
//
// The class is split over files by concern: GameRoomLogic.cpp (life, frame loop, network
// reactions, stream), GameRoomLogicRoster.cpp (roster, deaths, ranks),
// GameRoomLogicDanger.cpp (danger zone and room tiles), GameRoomLogicSetUp.cpp (the
// set-up before the first frame and the road to the next match).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Event.h"
#include "common/MathTypes.h"
#include "platform/engine/Ref.h"
#include "platform/net/NetCallbacks.h"
#include "platform/net/NetObserver.h"
#include "platform/net/NetTypes.h"

namespace gb {

class Actor;
class Camera;
class Client;
class FollowCameraRig;
class GameObject;
class GameMiniMap;
class GameUI;
class MatchHud;
class LevelGenerator;
class NavMeshSurface;
class GameMonsterManager;
class NetClient;
class NetworkView;
class PostProcessing;
struct PostProcessProfile;
class RoomTile;
class ShapeCircle;

class GameRoomLogic : public NetCallbacks, public NetObserver {
 public:
  // What outlives the scene: the seed and roster of the next match, per client.
  struct Statics {
    int dungeonSeed = 0;
    std::vector<NetPlayer> preparedPlayers;
  };
  static Statics& Shared(Client& client);
  // Takes the roster snapshot: the room's current player list.
  static void AddPlayersAtPrepare(Client& client);

  static constexpr float kRewardExp = 12.3f;
  static constexpr int kRewardGold = 1234;

  // Scene configuration.
  Ref<GameUI> gameUI;
  // The HUD's reading of the match: told the roster at set-up and the zone every frame.
  Ref<MatchHud> matchHud;
  // The level generator; the set-up seeds it and generates the level.
  Ref<LevelGenerator> dungeon;
  Ref<Camera> playerCamera;
  Ref<FollowCameraRig> playerCameraRig;
  Ref<NavMeshSurface> navMeshSurface;
  // The monster spawner; the set-up hands it the level's monster spawn points.
  Ref<GameMonsterManager> monsterManager;
  // Taken from the player camera; the camera may go first (a weak handle).
  Ref<PostProcessing> postProcessing;
  std::shared_ptr<PostProcessProfile> deathEffect;
  float roomDangerRadiusStartDelay = 30.0f;
  float roomDangerRadiusDecreaseSpeed = 1.5f;
  float roomDangerTipDistance = 30.0f;
  float waitForJoinDuration = 30.0f;
  Ref<ShapeCircle> dangerCircle;
  // The big map view that the HUD's minimap toggle shows and hides.
  Ref<GameObject> bigMap;
  // The minimap view; the set-up gives it the level and the local character to follow.
  Ref<GameMiniMap> miniMap;
  // Without a generator the level is the rooms the scene already holds (tools and tests
  // that place rooms by hand), with this bounding box.
  Vec3 placedLevelCenter{0.0f};
  Vec3 placedLevelSize{0.0f};
  // Off: this client makes no character of its own (a player that never gets into the level).
  bool spawnLocalPlayer = true;

  // Set up before the first frame.
  // The local character (the control layer's player once it is made).
  Ref<Actor> localPlayer;
  std::vector<int> playerIDs;
  std::vector<Ref<RoomTile>> roomTiles;
  std::vector<Vec3> playerSpawnPoints;
  float roomDangerRadius = 0.0f;
  Vec3 roomDangerCenter{0.0f};

  // Match state.
  int killed = 0;
  bool leavingRoom = false;
  std::vector<std::string> deadPlayers;
  int playerRank = 0;
  float waitForJoinTimer = 0.0f;
  // The match's players, in roster order, copied from the prepared players when the
  // controller wakes: a new snapshot taken meanwhile (the next match's) leaves it alone.
  struct RosterEntry {
    NetPlayer player;
    bool joined = false;  // its character has appeared in this scene
    bool died = false;    // killed, gone, or counted out
  };
  std::vector<RosterEntry> roster;
  int joinedRoomPlayerCount = 0;
  int livePlayerCount = 0;

  // --- roster
  void PlayerJoinedRoom(int player_id);
  bool CheckPlayerAlive(int player_id) const;
  void PlayerJoin(Actor* actor);
  void PlayerLeave(Actor* actor);
  void PlayerKilled(int killer_id, int dead_id);
  void NextMatch();
  void RPCKillAllNotJoinedPlayers();

  // --- set-up (runs in Start, before the first frame)
  void SetUp();
  // The local character at a random player spawn point (or none when there is none).
  Actor* SpawnLocalPlayer();
  void MiniMapToggleAction(bool on_off);

  // --- danger zone
  // Centre and start radius from the level's bounding box; moves the ring under it.
  void SetUpDangerZone(const Vec3& level_center, const Vec3& level_size);
  // The rooms of the level, with their distances to the danger centre.
  void SetUpRoomTiles(const std::vector<RoomTile*>& tiles);
  RoomTile* GetRoomTileByID(int tile_id) const;
  void RPCDangerRoom(int tile_id, bool pre_danger);

  const std::vector<NetPlayer>& PreparedPlayers() const;

  // --- engine and network hooks
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnLeftRoom() override;
  void OnDisconnected(DisconnectCause cause) override;
  void OnConnectedToMaster() override;
  void OnJoinRandomFailed(int code, const std::string& message) override;
  void OnJoinedRoom() override;
  void OnPlayerLeftRoom(const NetPlayer& player) override;
  void OnNetSerialize(NetStream& stream) override;

 private:
  RosterEntry* FindRosterEntry(int player_id);
  const RosterEntry* FindRosterEntry(int player_id) const;
  std::string LocalPlayerName() const;
  int TotalPlayers() const;
  void ShowCounts();

  void SetPlayerDied(int player_id);
  void RefreshDiedList();
  int PlayerAliveCount(bool exclude_unjoined) const;
  void CalculatePlayerLive();
  void KillAllNotJoinedPlayers();
  void CheckRoomDanger();
  void SendDangerRoom(int tile_id, bool pre_danger);
  std::vector<RoomTile*> BuildLevel();
  void CollectSpawnPoints(const std::vector<RoomTile*>& tiles);
  void SpawnItems();

  NetworkView* netView_ = nullptr;
  EventHandle createHandle_ = 0;
  EventHandle destroyHandle_ = 0;
  EventHandle dieHandle_ = 0;
  EventHandle nextMatchHandle_ = 0;
  EventHandle miniMapToggleHandle_ = 0;
  // This client's own lost link, shown on its HUD while it takes its seat back.
  EventHandle reconnectingHandle_ = 0;
  EventHandle reconnectedHandle_ = 0;
  // Other players' lost links, shown on their name tags.
  EventHandle awayHandle_ = 0;
};

}  // namespace gb
