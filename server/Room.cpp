/*
 * Holds the state of one room and decides, without sending anything itself, who may sit, who is
 * master, who owns each object and what is kept for later joiners. RoomServer asks here first and
 * then broadcasts the outcome. Creations and calls pass CanKeep before Keep stores them, and the
 * room and per-identity tallies must change together with the cache. Views, scene owners, cache
 * and tallies belong to the current scene and are emptied by LoadScene, while players, master and
 * seat counts outlive it.
 */
#include "server/Room.h"

#include <algorithm>

namespace gb::server {

Room::Room(std::string name, std::string game_version, KeptLimits limits, JoinLimits joins)
    : name_(std::move(name)), gameVersion_(std::move(game_version)), limits_(limits), joinLimits_(joins) {
  // A reserve larger than this would leave the players too little of a small allowance.
  limits_.messagesReserved = std::min(limits_.messagesReserved, limits_.messages / 4);
  // With 1000 bytes allowed and 400 reserved, the reserve becomes 250 and ordinary messages may
  // use 750. The cut also keeps the subtractions in CanKeep from wrapping below zero.
  limits_.bytesReserved = std::min(limits_.bytesReserved, limits_.bytes / 4);
}

const RoomPlayer* Room::FindPlayer(int number) const {
  auto it = players_.find(number);
  return it == players_.end() ? nullptr : &it->second;
}

// The prefixes keep an account called "7" apart from connection 7.
std::string Room::IdentityOf(PeerId peer, const std::string& account) {
  return account.empty() ? "connection " + std::to_string(peer) : "account " + account;
}

SeatVerdict Room::CanSeat(const std::string& identity, const std::string& host) const {
  if (Full()) return SeatVerdict::Full;
  auto taken = [](const std::map<std::string, int>& seats, const std::string& key) {
    auto it = seats.find(key);
    return it == seats.end() ? 0 : it->second;
  };
  // These counts cover the room's whole life, not the players present: with perPlayer at 3, a
  // fourth join is refused even if the first three have left.
  if (taken(seatsBy_, identity) >= joinLimits_.perPlayer) return SeatVerdict::PlayerJoinedTooOften;
  if (!host.empty() && taken(seatsFrom_, host) >= joinLimits_.perHost) return SeatVerdict::HostJoinedTooOften;
  return SeatVerdict::Ok;
}

RoomPlayer& Room::AddPlayer(PeerId peer, const std::string& nickname, const std::string& account,
                            const std::string& host) {
  const int number = nextNumber_++;
  RoomPlayer& p = players_[number];
  p = RoomPlayer{number, peer, nickname, account, IdentityOf(peer, account), host};
  // RemovePlayer does not lower these counts, so leaving and coming back uses up another join. An
  // empty host is not counted, or all players without an address would share one limit.
  ++seatsBy_[p.identity];
  if (!host.empty()) ++seatsFrom_[host];
  if (master_ == 0) master_ = number;
  return p;
}

bool Room::HasAccount(const std::string& account) const {
  if (account.empty()) return false;
  for (const auto& [number, player] : players_) {
    if (player.account == account) return true;
  }
  return false;
}

int Room::RemovePlayer(int number) {
  players_.erase(number);
  // Chosen after the erase, so the leaver cannot be picked again.
  if (number == master_) master_ = ChooseMaster();
  return master_;
}

RoomPlayer* Room::Seat(int number) {
  auto it = players_.find(number);
  return it == players_.end() ? nullptr : &it->second;
}

int Room::ChooseMaster() const {
  // The map is sorted by number, so the first match is the lowest.
  for (const auto& [number, player] : players_) {
    if (!player.away) return number;
  }
  return players_.empty() ? 0 : players_.begin()->first;
}

int Room::SetAway(int number, bool away, double until) {
  RoomPlayer* seat = Seat(number);
  if (seat == nullptr) return master_;
  seat->away = away;
  seat->awayUntil = away ? until : 0.0;
  if (!away) {
    // Resume moves these packets out before it calls here; whatever is still listed is dropped.
    seat->missed.clear();
    seat->missed.shrink_to_fit();
    seat->missedBytes = 0;
    seat->missedTooMuch = false;
  }
  // Danger calls and the match's other decisions must not wait for a player that may
  // never come back; a room whose every link was down takes the first one back as master.
  const RoomPlayer* master = FindPlayer(master_);
  // A working master is left alone: if master 1 goes away and 2 takes over, 2 stays master when 1
  // returns.
  if (master == nullptr || master->away) master_ = ChooseMaster();
  // Recorded after the choice above, because Resume tells the returning client this master first
  // and then replays what it missed, in order.
  if (away) seat->masterWhenAway = master_;
  return master_;
}

void Room::SetNickname(int number, const std::string& nickname) {
  auto it = players_.find(number);
  if (it != players_.end()) it->second.nickname = nickname;
}

void Room::LoadScene(const std::string& scene) {
  scene_ = scene;
  // RoomServer drops messages that carry another epoch, so late ones from the old scene cannot
  // touch the new scene's objects.
  ++epoch_;
  views_.clear();
  sceneOwners_.clear();
  cache_.clear();
  // The tallies go with the cache; otherwise CanKeep would go on charging for messages that are
  // gone.
  kept_ = {};
  keptBy_.clear();
  // Readers drop the old scene's streams anyway.
  streams.Clear();
}

bool Room::IsSceneViewId(std::uint32_t view_id) const { return wire::IsSceneViewId(view_id); }

const ViewRecord* Room::FindView(std::uint32_t view_id) const {
  auto it = views_.find(view_id);
  return it == views_.end() ? nullptr : &it->second;
}

// A scene view without an entry belongs to the room (0), even if its id was never seen before.
// Only an instantiated view can be unknown (-1).
int Room::OwnerOf(std::uint32_t view_id) const {
  if (IsSceneViewId(view_id)) {
    auto it = sceneOwners_.find(view_id);
    return it == sceneOwners_.end() ? 0 : it->second;
  }
  const ViewRecord* v = FindView(view_id);
  return v == nullptr ? -1 : v->owner;
}

int Room::ControllerOf(std::uint32_t view_id) const {
  const int owner = OwnerOf(view_id);
  // Room-owned views are driven by the current master, so control moves with the master without
  // touching any view. The -1 of an unknown view passes through and matches no player.
  return owner == 0 ? master_ : owner;
}

KeepVerdict Room::CanKeep(const std::string& identity, std::size_t bytes, bool reserved) const {
  // With 100 messages allowed and 20 reserved, ordinary ones are refused once 80 are kept and
  // reserved ones once 100 are. The per-player share below applies to both.
  const std::size_t messages = limits_.messages - (reserved ? 0 : limits_.messagesReserved);
  const std::size_t most = limits_.bytes - (reserved ? 0 : limits_.bytesReserved);
  if (kept_.messages + 1 > messages || kept_.bytes + bytes > most) return KeepVerdict::RoomFull;
  auto it = keptBy_.find(identity);
  const Usage mine = it == keptBy_.end() ? Usage{} : it->second;
  if (mine.messages + 1 > limits_.messagesPerPlayer || mine.bytes + bytes > limits_.bytesPerPlayer) {
    return KeepVerdict::PlayerShareFull;
  }
  return KeepVerdict::Kept;
}

std::string Room::IdentityOfPlayer(int number) const {
  const RoomPlayer* player = FindPlayer(number);
  return player != nullptr ? player->identity : "player " + std::to_string(number);
}

void Room::Keep(wire::Message message, int sender, std::size_t bytes, const std::string& identity) {
  ++kept_.messages;
  kept_.bytes += bytes;
  Usage& mine = keptBy_[identity];
  ++mine.messages;
  mine.bytes += bytes;
  // The size and identity are stored with the message so that Forget can take back exactly what
  // was added here, even after the sender has left.
  cache_.push_back(Kept{std::move(message), sender, bytes, identity});
}

std::size_t Room::KeptBytesOf(const std::string& identity) const {
  auto it = keptBy_.find(identity);
  return it == keptBy_.end() ? 0 : it->second.bytes;
}

// Only the tallies change here; the caller removes the cache entry itself.
void Room::Forget(const Kept& kept) {
  --kept_.messages;
  kept_.bytes -= kept.bytes;
  auto it = keptBy_.find(kept.identity);
  if (it == keptBy_.end()) return;
  --it->second.messages;
  it->second.bytes -= kept.bytes;
  // Dropped at zero, so the map holds only identities that still have something kept.
  if (it->second.messages == 0) keptBy_.erase(it);
}

KeepVerdict Room::AddCreation(const wire::Instantiate& creation, std::size_t bytes) {
  const std::string identity = IdentityOfPlayer(creation.sender);
  // Only the master makes room objects.
  const KeepVerdict verdict = CanKeep(identity, bytes, creation.roomObject);
  // Returning before views_ is touched means a refused creation leaves no view behind.
  if (verdict != KeepVerdict::Kept) return verdict;
  views_[creation.viewId] = ViewRecord{creation.sender, creation.owner, creation.roomObject};
  Keep(creation, creation.sender, bytes, identity);
  return verdict;
}

// Checked before the call is copied: a refused one costs nothing.
KeepVerdict Room::KeepCall(const wire::Rpc& call, std::size_t bytes, bool about_room) {
  const std::string identity = IdentityOfPlayer(call.sender);
  const KeepVerdict verdict = CanKeep(identity, bytes, about_room && call.sender == master_);
  if (verdict == KeepVerdict::Kept) Keep(call, call.sender, bytes, identity);
  return verdict;
}

void Room::SetOwner(std::uint32_t view_id, int owner) {
  if (IsSceneViewId(view_id)) {
    // Room ownership is stored as no entry, which OwnerOf reads as 0, so SceneOwners lists only
    // the views a player holds.
    if (owner == 0) {
      sceneOwners_.erase(view_id);
    } else {
      sceneOwners_[view_id] = owner;
    }
    return;
  }
  auto it = views_.find(view_id);
  if (it == views_.end()) return;
  it->second.owner = owner;
  // A later joiner gets the creation with the owner of now.
  for (auto& kept : cache_) {
    if (auto* c = std::get_if<wire::Instantiate>(&kept.message); c != nullptr && c->viewId == view_id) c->owner = owner;
  }
}

void Room::RemoveView(std::uint32_t view_id) {
  views_.erase(view_id);
  // Calls on the view go with its creation, whoever sent them, since a joiner would have no object
  // to apply them to. Each sender gets its share back, and Forget must read the entry before the
  // list deletes it.
  cache_.remove_if([&](const Kept& kept) {
    const auto* c = std::get_if<wire::Instantiate>(&kept.message);
    const auto* r = std::get_if<wire::Rpc>(&kept.message);
    const bool about = (c != nullptr && c->viewId == view_id) || (r != nullptr && r->viewId == view_id);
    if (about) Forget(kept);
    return about;
  });
}

std::vector<wire::ViewOwner> Room::SceneOwners() const {
  std::vector<wire::ViewOwner> out;
  for (const auto& [id, owner] : sceneOwners_) out.push_back({id, owner});
  return out;
}

}  // namespace gb::server
