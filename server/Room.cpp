#include "server/Room.h"

#include "platform/net/NetworkView.h"

namespace gb::server {

const RoomPlayer* Room::FindPlayer(int number) const {
  auto it = players_.find(number);
  return it == players_.end() ? nullptr : &it->second;
}

RoomPlayer& Room::AddPlayer(PeerId peer, const std::string& nickname) {
  const int number = nextNumber_++;
  RoomPlayer& p = players_[number];
  p = RoomPlayer{number, peer, nickname};
  if (master_ == 0) master_ = number;
  return p;
}

int Room::RemovePlayer(int number) {
  players_.erase(number);
  if (number == master_) master_ = players_.empty() ? 0 : players_.begin()->first;
  return master_;
}

void Room::SetNickname(int number, const std::string& nickname) {
  auto it = players_.find(number);
  if (it != players_.end()) it->second.nickname = nickname;
}

void Room::LoadScene(const std::string& scene) {
  scene_ = scene;
  ++epoch_;
  views_.clear();
  sceneOwners_.clear();
  cache_.clear();
}

bool Room::IsSceneViewId(std::uint32_t view_id) const { return view_id != 0 && view_id <= kMaxSceneViewId; }

const ViewRecord* Room::FindView(std::uint32_t view_id) const {
  auto it = views_.find(view_id);
  return it == views_.end() ? nullptr : &it->second;
}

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
  return owner == 0 ? master_ : owner;
}

void Room::AddCreation(const wire::Instantiate& creation) {
  views_[creation.viewId] = ViewRecord{creation.sender, creation.owner, creation.roomObject};
  cache_.emplace_back(creation);
}

void Room::SetOwner(std::uint32_t view_id, int owner) {
  if (IsSceneViewId(view_id)) {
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
  for (auto& m : cache_) {
    if (auto* c = std::get_if<wire::Instantiate>(&m); c != nullptr && c->viewId == view_id) c->owner = owner;
  }
}

void Room::RemoveView(std::uint32_t view_id) {
  views_.erase(view_id);
  cache_.remove_if([view_id](const wire::Message& m) {
    if (auto* c = std::get_if<wire::Instantiate>(&m)) return c->viewId == view_id;
    if (auto* r = std::get_if<wire::Rpc>(&m)) return r->viewId == view_id;
    return false;
  });
}

void Room::KeepCall(const wire::Rpc& call) { cache_.emplace_back(call); }

std::vector<wire::ViewOwner> Room::SceneOwners() const {
  std::vector<wire::ViewOwner> out;
  for (const auto& [id, owner] : sceneOwners_) out.push_back({id, owner});
  return out;
}

}  // namespace gb::server
