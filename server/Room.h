#pragma once
// One room of the server: its options, its players, the scene it is in and what that
// scene has accumulated for later joiners (cached creations and kept calls, in arrival
// order), and the owner of every networked object. What a scene keeps is bounded per
// room and per player, in messages and bytes: a later joiner is sent all of it. A player
// is known across rejoins by its identity (its account, or its connection), which fills
// one share and takes a bounded number of seats.
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "platform/net/Transport.h"
#include "platform/net/wire/Codec.h"
#include "server/RoomStreams.h"
#include "server/ServerConfig.h"

namespace gb::server {

struct RoomPlayer {
  int number = 0;
  PeerId peer = 0;
  std::string nickname;
  // The stored account the connection logged in with; empty for a login that has none.
  std::string account;
  // Who answers for what this player keeps and how often it joins (Room::IdentityOf),
  // and the address it comes from.
  std::string identity;
  std::string host;
  // The login behind the seat (user id) and the secret that takes it back after a lost
  // link (the session's; never logged).
  std::string userId;
  std::string resumeSecret;
  // A lost link: the seat is kept until `awayUntil`, with what the room sent it since, in
  // order (whole reliable packets). `master` is the master right after it went away.
  bool away = false;
  double awayUntil = 0.0;
  int masterWhenAway = 0;
  // The reliable packets sent on the lost connection, and those of them it had not
  // delivered (sent again on resume, as many as the client says it lacks).
  std::uint64_t sentBeforeAway = 0;
  std::vector<std::vector<std::uint8_t>> undelivered;
  std::vector<std::vector<std::uint8_t>> missed;
  std::size_t missedBytes = 0;
  bool missedTooMuch = false;
};

enum class KeepVerdict { Kept, RoomFull, PlayerShareFull };
enum class SeatVerdict { Ok, Full, PlayerJoinedTooOften, HostJoinedTooOften };

struct ViewRecord {
  int creator = 0;
  int owner = 0;  // 0: the room
  bool roomObject = false;
};

class Room {
 public:
  Room(std::string name, std::string game_version, KeptLimits limits = {}, JoinLimits joins = {});

  const std::string& Name() const { return name_; }
  const std::string& GameVersion() const { return gameVersion_; }
  // What the room keeps at most (its reserve cut to fit the allowance).
  const KeptLimits& Limits() const { return limits_; }

  int maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  // Made by a health check (`server --check`): hidden, two seats, and only the check's
  // connections may join it.
  bool probe = false;
  NetProperties props;
  std::vector<std::string> lobbyProps;
  std::vector<std::string> plugins;
  std::uint64_t createdOrder = 0;
  // State streams waiting for the room's next flush.
  RoomStreams streams;

  // Player numbers are the high bits of view ids: a room that has handed out the last one
  // takes nobody new.
  bool Full() const { return static_cast<int>(players_.size()) >= maxPlayers || nextNumber_ > wire::kMaxPlayerNumber; }
  bool Empty() const { return players_.empty(); }
  const std::map<int, RoomPlayer>& Players() const { return players_; }
  const RoomPlayer* FindPlayer(int number) const;
  // The account when there is one, else the connection: a peer that leaves and comes
  // back is the same player for its share and its joins.
  static std::string IdentityOf(PeerId peer, const std::string& account);
  // Whether a player of this identity, from this host, may take a seat now.
  SeatVerdict CanSeat(const std::string& identity, const std::string& host) const;
  // Adds a player with the next number (numbers are never reused in a room). The first
  // player becomes master.
  RoomPlayer& AddPlayer(PeerId peer, const std::string& nickname, const std::string& account = {},
                        const std::string& host = {});
  // Whether a connection of this account plays here (never for an empty account).
  bool HasAccount(const std::string& account) const;
  // Removes the player; the master moves to the lowest remaining number. Returns the new
  // master (0 when the room is empty).
  int RemovePlayer(int number);
  // The seat of `number`, to keep what it misses and take it back (null: none).
  RoomPlayer* Seat(int number);
  // Marks the player's link down (kept until `until`) or up; the master moves to the
  // lowest number whose link is up, and back to one when every link was down. Returns the
  // master after the change.
  int SetAway(int number, bool away, double until = 0.0);
  int Master() const { return master_; }
  void SetNickname(int number, const std::string& nickname);

  // Scene
  const std::string& Scene() const { return scene_; }
  std::uint32_t Epoch() const { return epoch_; }
  // A new scene: everything cached for the old one goes.
  void LoadScene(const std::string& scene);

  // Networked objects
  bool IsSceneViewId(std::uint32_t view_id) const;
  const ViewRecord* FindView(std::uint32_t view_id) const;
  // The owner of a view (instantiated or scene view); -1 when the room has no such view.
  int OwnerOf(std::uint32_t view_id) const;
  int ControllerOf(std::uint32_t view_id) const;
  // Both keep the message for later joiners (`bytes`: its encoded size) unless the room or
  // the sender's share is full; a creation that is not kept is not made either. The
  // sender must be in the room. A room-object creation and, with `about_room`, the
  // master's call on an object the room owns may also fill the master's reserve.
  KeepVerdict AddCreation(const wire::Instantiate& creation, std::size_t bytes);
  KeepVerdict KeepCall(const wire::Rpc& call, std::size_t bytes, bool about_room = false);
  void SetOwner(std::uint32_t view_id, int owner);
  void RemoveView(std::uint32_t view_id);
  struct Kept {
    wire::Message message;
    int sender = 0;
    std::size_t bytes = 0;
    std::string identity;  // the sender's, whose share it fills
  };
  const std::list<Kept>& Cache() const { return cache_; }
  std::size_t KeptBytes() const { return kept_.bytes; }
  // What the calls and creations of one identity kept here take, in bytes.
  std::size_t KeptBytesOf(const std::string& identity) const;
  std::vector<wire::ViewOwner> SceneOwners() const;
  const std::map<std::uint32_t, ViewRecord>& Views() const { return views_; }

 private:
  std::string name_;
  std::string gameVersion_;
  std::map<int, RoomPlayer> players_;
  int nextNumber_ = 1;
  int master_ = 0;
  std::string scene_;
  std::uint32_t epoch_ = 0;
  std::map<std::uint32_t, ViewRecord> views_;
  std::map<std::uint32_t, int> sceneOwners_;
  struct Usage {
    std::size_t messages = 0;
    std::size_t bytes = 0;
  };
  KeepVerdict CanKeep(const std::string& identity, std::size_t bytes, bool reserved) const;
  // The lowest number whose link is up; the lowest of all when every link is down.
  int ChooseMaster() const;
  std::string IdentityOfPlayer(int number) const;
  void Keep(wire::Message message, int sender, std::size_t bytes, const std::string& identity);
  void Forget(const Kept& kept);
  KeptLimits limits_;
  JoinLimits joinLimits_;
  std::list<Kept> cache_;
  Usage kept_;
  // By identity: a leaver's calls on others' objects stay kept, and count when it is back.
  std::map<std::string, Usage> keptBy_;
  // Seats taken, ever, by identity and by host.
  std::map<std::string, int> seatsBy_;
  std::map<std::string, int> seatsFrom_;
};

}  // namespace gb::server
