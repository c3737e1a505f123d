#pragma once
// MatchRoom: a match in the "GameRoom" scene with several clients and an in-process
// server, time stepped by the test. Every client takes the roster (as the prepare room's
// start call does), the master loads the scene for the room, and each client runs the
// game's own set-up (the step before the first frame: the level, the danger zone, its own
// character), unless the test holds that client's character back.
//
//   MatchRoom m({"Ann", "Ben", "Cid"});   // Ann creates the room: she is the master
//   m.Start();                            // everyone in GameRoom with a character
//   m.Local(m.C(1))->Hit(...); m.room.StepFor(0.2f);
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/MathTypes.h"
#include "support/RoomFixture.h"

namespace gb {
class Actor;
class GameRoomLogic;
class GameUI;
class RoomTile;
class Scene;
class Transform;
}  // namespace gb

namespace gb::test {

struct MatchLevel {
  // With a seed the level comes from the generator (its bounds and rooms; the fields
  // below are not used). Without, rooms are placed by hand.
  std::optional<int> seed;
  Vec3 center{0.0f};
  Vec3 size{100.0f, 10.0f, 60.0f};
  // Rooms placed by hand (position of each room object), numbered in this order; each
  // has a 12 x 6 x 12 trigger volume, one warning object and one gas effect.
  std::vector<Vec3> rooms{Vec3(0.0f)};
  // Item spawn points of each hand-placed room, in a row across it; an empty entry
  // (a missing point) after every fourth.
  int itemSpawnsPerRoom = 0;
};

// A room object at `position`: a 12 x 6 x 12 trigger volume on the "RoomTile" layer
// (standing on the object's origin) and its RoomTile.
RoomTile* AddRoomTile(Scene& scene, const std::string& name, Transform* parent, const Vec3& position);

class MatchRoom {
 public:
  explicit MatchRoom(const std::vector<std::string>& nicknames, MatchLevel level = {});

  RoomFixture room;
  MatchLevel level;
  // Clients whose set-up does not make a character (a player that never gets into the level).
  std::set<std::string> holdBack;
  // Off: the characters are made without their controller (no walking, no pickups, no
  // waking of monsters), so a test sees other objects' rules alone.
  bool playerControl = true;
  // Runs on every client's controller when the scene is built, before its set-up (field
  // overrides).
  std::function<void(GameRoomLogic&)> configure;
  // Network time (the one clock all clients of the test share) of each client's set-up.
  std::map<std::string, double> setUpTime;

  Client& C(int index) { return *clients_.at(static_cast<std::size_t>(index)); }
  int Count() const { return static_cast<int>(clients_.size()); }

  // Joins every client to one room (the first creates it).
  void JoinAll();
  // Every client takes the roster of the room as it is now.
  void TakeRoster();
  // The master loads GameRoom for the room; returns once every client is in it with its
  // controller set up (and the characters not held back exist on every client).
  void LoadGameRoom();
  void Start() {
    JoinAll();
    TakeRoster();
    LoadGameRoom();
  }

  // Makes `client`'s character now (a held-back player arriving late).
  Actor* MakeCharacter(Client& client);
  bool InGameRoom(Client& client);
  int Number(Client& client);
  NetClient& Net(Client& client) { return room.Net(client); }
  GameRoomLogic* Logic(Client& client);
  GameUI* Hud(Client& client);
  // The copy of `owner`'s character on `viewer`'s client, dead or alive; null if none.
  Actor* ActorOn(Client& viewer, Client& owner);
  Actor* Local(Client& client) { return ActorOn(client, client); }
  RoomTile* Tile(Client& client, int tile_id);

  // HUD as the player reads it.
  std::string MessageText(Client& client);
  bool MessageShown(Client& client);
  std::string KillCountText(Client& client);
  std::string LiveCountText(Client& client);
  bool ResultShown(Client& client);
  std::string ResultRank(Client& client);
  std::string ResultTotal(Client& client);
  std::string ResultName(Client& client);
  std::string ResultKills(Client& client);
  std::string ResultExp(Client& client);
  std::string ResultGold(Client& client);

 private:
  void Configure(Client& client, GameRoomLogic& logic);
  std::vector<RoomTile*> BuildRooms(Scene& scene);
  std::vector<Client*> clients_;
};

}  // namespace gb::test
