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
#include "match/DangerZone.h"
#include "match/GameRoomLinks.h"
#include "match/MatchClock.h"
#include "match/MatchLocalPlayer.h"
#include "match/MatchRejoin.h"
#include "match/MatchResult.h"
#include "match/MatchRoster.h"
#include "platform/engine/Ref.h"
#include "platform/net/NetCallbacks.h"
#include "platform/net/NetObserver.h"
#include "platform/net/NetTypes.h"

namespace gb {

class Actor;
class Client;
class NetworkView;
class RoomTile;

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

  // The parts of the match, each its own type.
  // What the scene builder links in: the HUD, the level generator, cameras, the map views.
  GameRoomLinks links;
  // The gas ring and the level's rooms it passes over.
  DangerZone zone;
  // The wait for players that never arrive.
  MatchClock clock;
  // The match's players, joined and out, and the live count.
  MatchRoster roster;
  // The local player's kills and rank, the dead, and whether this client is leaving.
  MatchResult result;
  // This client's own character and where it may be placed.
  MatchLocalPlayer local;
  using RosterEntry = MatchRoster::Entry;

  // --- roster
  void PlayerJoinedRoom(int player_id);
  bool CheckPlayerAlive(int player_id) const;
  void PlayerJoin(Actor* actor);
  void PlayerLeave(Actor* actor);
  void PlayerKilled(int killer_id, int dead_id);
  // The local player's death: the death look and the result panel with its rank.
  void ShowLocalDeath();
  void ShowDeathLook();
  // After a restart, once the replay of the time away has run and the character is put
  // back: the players who left the room meanwhile are out (the room that describes itself
  // to a restarted client no longer names them, so no leave comes for them), and a
  // character taken back dead shows its death as the others saw it, a living one its win
  // if the match was decided meanwhile.
  void OnCharacterBack(MatchRejoin::Back back);
  void CountOutPlayersGone();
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
  std::string LocalPlayerName() const;
  int TotalPlayers() const;
  void ShowCounts();

  void RefreshDiedList();
  int PlayerAliveCount(bool exclude_unjoined) const;
  void CalculatePlayerLive();
  void KillAllNotJoinedPlayers();
  void CheckRoomDanger();
  void SendDangerRoom(int tile_id, bool pre_danger);
  std::vector<RoomTile*> BuildLevel();
  void CollectSpawnPoints(const std::vector<RoomTile*>& tiles);
  void SpawnItems();
  // The camera, the minimap and the music follow the local character (or nothing).
  void FollowLocalCharacter(Actor* character);

  NetworkView* netView_ = nullptr;
  // A client that started again in the middle of the match takes its character back.
  MatchRejoin rejoin_;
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
