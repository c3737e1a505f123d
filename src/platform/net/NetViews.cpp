#include "platform/net/NetViews.h"

#include <algorithm>
#include <cmath>

#include "common/Log.h"
#include "common/Printable.h"
#include "platform/engine/Client.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/net/NetClient.h"
#include "platform/net/NetObserver.h"
#include "platform/net/NetStream.h"
#include "platform/net/NetworkView.h"
#include "platform/net/wire/Codec.h"

namespace gb {

NetViews::NetViews(NetClient& net, Client& client) : net_(net), client_(client) {}

NetViews::~NetViews() {
  for (auto& [id, view] : views_) view->net_ = nullptr;
}

void NetViews::SetSendRate(int per_second) { sendRate_ = std::clamp(per_second, 1, 100); }

// ---------------------------------------------------------------- creation

std::uint32_t NetViews::NextViewId() {
  if (nextViewSequence_ > wire::kMaxViewSequence) return 0;
  return wire::MakeViewId(net_.Rooms().LocalNumber(), nextViewSequence_++);
}

wire::Instantiate NetViews::CreationMessage(const std::string& prefab, const Vec3& position, const Quat& rotation,
                                            int group, const NetValues& data) {
  wire::Instantiate m;
  m.prefab = prefab;
  m.position = position;
  m.rotation = rotation;
  m.group = static_cast<std::uint8_t>(std::clamp(group, 0, 255));
  m.data = data;
  return m;
}

GameObject* NetViews::Instantiate(const std::string& prefab, const Vec3& position, const Quat& rotation, int group,
                                  const NetValues& data) {
  wire::Instantiate m = CreationMessage(prefab, position, rotation, group, data);
  m.owner = net_.InRoom() ? net_.Rooms().LocalNumber() : 0;
  m.sender = m.owner;
  return CreateAndSend(m);
}

GameObject* NetViews::InstantiateRoomObject(const std::string& prefab, const Vec3& position, const Quat& rotation,
                                            int group, const NetValues& data) {
  if (net_.InRoom() && !net_.IsMasterClient()) {
    log::Warning("InstantiateRoomObject({}) refused: only the master client creates room objects", prefab);
    return nullptr;
  }
  wire::Instantiate m = CreationMessage(prefab, position, rotation, group, data);
  m.owner = 0;
  m.roomObject = true;
  m.sender = net_.InRoom() ? net_.Rooms().LocalNumber() : 0;
  return CreateAndSend(m);
}

// The creation is issued when Instantiate is called, so it goes out before anything the
// new object sends while it is built: its Awake and creation hooks may already call on
// it (a character removed from the match at once), and the room refuses calls for a view
// it has not been told about. Hence: checked, numbered and sent first, built after.
GameObject* NetViews::CreateAndSend(wire::Instantiate& m) {
  if (!client_.resources().HasPrefab(m.prefab)) {
    log::Warning("Resource not found: {}", m.prefab);
    return nullptr;
  }
  if (net_.InRoom()) {
    m.viewId = NextViewId();
    if (m.viewId == 0) {
      log::Error("No view ids left for {}", m.prefab);
      return nullptr;
    }
    m.epoch = net_.Rooms().SendEpoch();
    if (!net_.Connection().Send(m)) return nullptr;
  }
  return CreateNetworked(m, true);
}

GameObject* NetViews::CreateNetworked(const wire::Instantiate& m, bool local) {
  Scene& scene = client_.scene();
  // A local creation's checks came before it was sent; what fails here came from a peer.
  const int from = local ? 0 : m.sender;
  if (!client_.resources().HasPrefab(m.prefab)) {
    net_.WarnAboutPeer(from,
                       fmt::format("Resource not found: {} (created by player {})", Printable(m.prefab), m.sender));
    return nullptr;
  }
  if (m.viewId != 0 && views_.count(m.viewId) != 0) {
    net_.WarnAboutPeer(from, fmt::format("Creation of {} by player {} with view id {} that exists already; ignored",
                                         Printable(m.prefab), m.sender, m.viewId));
    return nullptr;
  }
  GameObject* object = nullptr;
  NetworkView* view = nullptr;
  {
    // One build scope around the prefab and the view's set-up, so the object's Awake
    // hooks see the view id, owner and data.
    Scene::BuildScope scope(scene);
    object = client_.resources().Instantiate(scene, m.prefab, m.position, m.rotation);
    if (object == nullptr) return nullptr;
    view = object->GetComponent<NetworkView>();
    if (view == nullptr) view = object->AddComponent<NetworkView>();
    view->viewId_ = m.viewId;
    view->owner_ = m.owner;
    view->creator_ = m.sender;
    view->roomObject_ = m.roomObject;
    view->group_ = m.group;
    view->prefab_ = m.prefab;
    view->data_ = m.data;
    view->net_ = &net_;
    // The view registers itself in its Awake (at the end of this scope), so a view that
    // never wakes (an inactive prefab) is never left behind in the registry.
  }
  for (auto& c : object->Components()) {
    if (c->IsDestroyed()) continue;
    if (auto* listener = dynamic_cast<NetInstantiateListener*>(c.get())) listener->OnNetInstantiate(*view);
  }
  return object;
}

void NetViews::Handle(const wire::Instantiate& m) {
  if (!net_.Rooms().IsCurrentScene(m.epoch)) {
    net_.Connection().CountStale();
    return;
  }
  // One of this player's own, made by its process before a restart and replayed by the
  // room: what this process makes next must not take its id (the room refuses that).
  if (!wire::IsSceneViewId(m.viewId) &&
      wire::CreatorOfViewId(m.viewId) == static_cast<std::uint32_t>(net_.Rooms().LocalNumber())) {
    nextViewSequence_ = std::max(nextViewSequence_, (m.viewId & wire::kMaxViewSequence) + 1);
  }
  CreateNetworked(m, false);
}

// ---------------------------------------------------------------- destruction

bool NetViews::Destroy(GameObject* object) {
  if (object == nullptr) return false;
  NetworkView* view = object->GetComponent<NetworkView>();
  if (view == nullptr) {
    object->scene().Destroy(object);
    return true;
  }
  return Destroy(*view);
}

bool NetViews::Destroy(NetworkView& view) {
  if (!view.IsMine()) {
    log::Warning("Destroy of view {} refused: this client does not control it", view.ViewId());
    return false;
  }
  if (net_.InRoom() && view.IsNetworked()) {
    if (view.IsSceneView()) {
      log::Warning("Destroy of scene view {} refused: scene objects go with their scene", view.ViewId());
      return false;
    }
    net_.Connection().Send(wire::Destroy{0, net_.Rooms().SendEpoch(), view.ViewId()});
  }
  UnregisterView(view);
  GameObject& object = view.gameObject();
  object.scene().Destroy(&object);
  return true;
}

void NetViews::Handle(const wire::Destroy& m) {
  if (!net_.Rooms().IsCurrentScene(m.epoch)) {
    net_.Connection().CountStale();
    return;
  }
  NetworkView* view = FindView(m.viewId);
  if (view == nullptr) return;
  UnregisterView(*view);
  GameObject& object = view->gameObject();
  object.scene().Destroy(&object);
}

void NetViews::DestroyCreated() {
  std::vector<NetworkView*> created;
  for (auto& [id, view] : views_) {
    if (!view->IsSceneView()) created.push_back(view);
  }
  for (NetworkView* view : created) {
    UnregisterView(*view);
    GameObject& object = view->gameObject();
    if (!object.IsDestroyed()) object.scene().Destroy(&object);
  }
}

// ---------------------------------------------------------------- the registry

NetworkView* NetViews::FindView(std::uint32_t view_id) const {
  auto it = views_.find(view_id);
  return it == views_.end() ? nullptr : it->second;
}

void NetViews::RegisterView(NetworkView& view) {
  view.net_ = &net_;
  if (view.viewId_ == 0 && view.sceneViewId != 0) {
    if (view.sceneViewId > kMaxSceneViewId) {
      log::Error("Scene view id {} is above {}; the view stays local", view.sceneViewId, kMaxSceneViewId);
      return;
    }
    view.viewId_ = view.sceneViewId;
    view.roomObject_ = true;
    auto it = sceneOwners_.find(view.viewId_);
    view.owner_ = it == sceneOwners_.end() ? 0 : it->second;
  }
  if (view.viewId_ == 0) return;
  auto [it, inserted] = views_.emplace(view.viewId_, &view);
  if (!inserted && it->second != &view) {
    log::Error("Two views with id {} ({} and {}); the second stays local", view.viewId_,
               it->second->gameObject().Name(), view.gameObject().Name());
    view.viewId_ = 0;
  }
}

void NetViews::UnregisterView(NetworkView& view) {
  auto it = views_.find(view.viewId_);
  if (it != views_.end() && it->second == &view) {
    views_.erase(it);
    sent_.erase(view.viewId_);
    heard_.erase(view.viewId_);
  }
}

void NetViews::EnterRoom(const std::vector<wire::ViewOwner>& scene_owners) {
  nextViewSequence_ = 1;
  streamSequence_ = 0;
  lastStreamSequence_.clear();
  sent_.clear();
  heard_.clear();
  sceneOwners_.clear();
  for (const auto& v : scene_owners) sceneOwners_[v.viewId] = v.owner;
  for (auto& [id, view] : views_) {
    if (view->IsSceneView()) view->owner_ = sceneOwners_.count(id) ? sceneOwners_[id] : 0;
  }
}

void NetViews::LeaveRoom() {
  sceneOwners_.clear();
  for (auto& [id, view] : views_) view->owner_ = 0;
}

// ---------------------------------------------------------------- ownership

bool NetViews::CanControl(const NetworkView& view) const {
  if (!net_.InRoom() || !view.IsNetworked()) return true;
  return view.owner_ == net_.Rooms().LocalNumber() || (view.owner_ == 0 && net_.IsMasterClient());
}

bool NetViews::TransferOwnership(NetworkView& view, int new_owner) {
  if (!net_.InRoom() || !view.IsNetworked()) {
    view.owner_ = new_owner;
    return true;
  }
  const bool controller = CanControl(view);
  // Created room objects may be taken from whoever holds them (the server agrees); the
  // scene's own objects only change hands by their controller.
  const bool takeRoomObject =
      !view.IsSceneView() && (view.owner_ == 0 || view.roomObject_) && new_owner == net_.Rooms().LocalNumber();
  if (!controller && !takeRoomObject) {
    if (view.IsSceneView() && view.owner_ == 0) {
      log::Warning("Ownership change of scene view {} refused: the master keeps or gives it", view.ViewId());
      return false;
    }
    log::Warning("Ownership change of view {} refused: it belongs to player {}", view.ViewId(), view.owner_);
    return false;
  }
  if (new_owner != 0 && net_.FindPlayer(new_owner) == nullptr) {
    log::Warning("Ownership change of view {} refused: no player {}", view.ViewId(), new_owner);
    return false;
  }
  if (new_owner == view.owner_) return true;
  view.owner_ = new_owner;
  if (view.IsSceneView()) sceneOwners_[view.ViewId()] = new_owner;
  net_.Connection().Send(wire::Ownership{0, net_.Rooms().SendEpoch(), view.ViewId(), new_owner});
  return true;
}

void NetViews::Handle(const wire::Ownership& m) {
  if (!net_.Rooms().IsCurrentScene(m.epoch)) {
    net_.Connection().CountStale();
    return;
  }
  if (wire::IsSceneViewId(m.viewId)) sceneOwners_[m.viewId] = m.owner;
  if (NetworkView* view = FindView(m.viewId)) view->owner_ = m.owner;
}

// ---------------------------------------------------------------- state streams

void NetViews::AfterFrame(double delta_time) {
  sendAccumulator_ += delta_time;
  const double interval = 1.0 / sendRate_;
  if (sendAccumulator_ >= interval) {
    // One write per due tick; a long frame does not make a burst of stale writes.
    sendAccumulator_ = std::fmod(sendAccumulator_, interval);
    WriteStreams();
  }
}

void NetViews::SendCompleteNext() {
  for (auto& [id, sent] : sent_) sent.sinceComplete = kCompleteEvery;
}

void NetViews::WriteStreams() {
  wire::Streams m;
  m.epoch = net_.Rooms().SendEpoch();
  if (m.epoch == NetRooms::kNoEpoch) return;
  // Each packet stays under one datagram: a fragmented unreliable packet is lost whole
  // when one fragment is.
  constexpr std::size_t kStreamPacketBytes = 1100;
  std::size_t bytes = wire::MeasureBytes(m);
  auto flush = [&] {
    if (m.entries.empty()) return;
    m.sequence = ++streamSequence_;
    net_.Connection().Send(m, wire::Channel::Unreliable);
    m.entries.clear();
    bytes = wire::MeasureBytes(m);
  };
  for (auto& [id, view] : views_) {
    if (!CanControl(*view) || !view->HasObservers()) continue;
    if (!view->gameObject().ActiveInHierarchy()) continue;
    SentState& sent = sent_[id];
    // A view that asks for a lower rate than the client's is written every n-th tick;
    // the view id spreads the views over the ticks.
    const float rate = view->SendRate();
    const std::uint32_t every =
        rate > 0.0f ? static_cast<std::uint32_t>(std::max(1.0f, std::round(static_cast<float>(sendRate_) / rate))) : 1u;
    if ((sent.ticks++ + id) % every != 0) continue;
    NetStream stream;
    view->Serialize(stream);
    if (stream.Count() == 0) continue;
    wire::StreamEntry entry = ChangedSince(sent, stream.TakeValues(), id);
    if (entry.values.empty() && !entry.Complete()) {  // nothing changed lately
      Remember(sent, entry);
      continue;
    }
    wire::Streams one{0, 0, 0, {entry}};
    const std::optional<std::size_t> oneBytes = wire::Measure(one);
    if (!oneBytes) {
      // A value the wire cannot carry (not finite, over a limit): this view's state is
      // not sent this tick; the others' still is.
      if (unsendableViews_.insert(id).second) {
        log::Warning(
            "State stream of view {} ({}) holds a value the wire refuses (not finite or over a limit); "
            "not sent while it does",
            id, view->gameObject().Name());
      }
      continue;
    }
    unsendableViews_.erase(id);
    Remember(sent, entry);
    const std::size_t entryBytes = *oneBytes - wire::MeasureBytes(wire::Streams{});
    if (!m.entries.empty() &&
        (bytes + entryBytes > kStreamPacketBytes || m.entries.size() == wire::kMaxStreamEntries)) {
      flush();
    }
    m.entries.push_back(std::move(entry));
    bytes += entryBytes;
  }
  flush();
}

// Which values go: those that changed in the last kRepeatChanges sends (so one lost packet
// loses nothing), and all of them every kCompleteEvery sends, for readers that missed
// more or joined since.
wire::StreamEntry NetViews::ChangedSince(SentState& sent, NetValues values, std::uint32_t view_id) {
  const bool complete = sent.last.size() != values.size() || values.size() > 64 || sent.sinceComplete >= kCompleteEvery;
  sent.age.resize(values.size(), 0);
  std::uint64_t present = 0;
  NetValues changed;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i >= sent.last.size() || values[i] != sent.last[i]) sent.age[i] = 0;
    if (sent.age[i] < kRepeatChanges) {
      present |= std::uint64_t{1} << i;
      if (!complete) changed.push_back(values[i]);
    }
  }
  sent.pending = std::move(values);
  if (complete) return wire::StreamEntry{view_id, sent.pending};
  return wire::StreamEntry{view_id, std::move(changed), present, static_cast<std::uint32_t>(sent.pending.size())};
}

void NetViews::Remember(SentState& sent, const wire::StreamEntry& entry) {
  for (auto& a : sent.age) a = static_cast<std::uint8_t>(std::min(255, a + 1));
  sent.sinceComplete = entry.Complete() ? 0 : sent.sinceComplete + 1;
  sent.last = std::move(sent.pending);
}

void NetViews::Handle(const wire::Streams& m) {
  if (!net_.Rooms().IsCurrentScene(m.epoch)) {
    net_.Connection().CountStale();
    return;
  }
  auto& last = lastStreamSequence_[m.sender];
  if (m.sequence <= last) {
    net_.Connection().CountStale();
    return;
  }
  last = m.sequence;
  for (const auto& entry : m.entries) ReadEntry(entry, m.sender);
}

void NetViews::ReadEntry(const wire::StreamEntry& entry, int sender) {
  NetworkView* view = FindView(entry.viewId);
  if (view == nullptr || CanControl(*view)) return;
  NetValues& known = heard_[entry.viewId];
  if (entry.Complete()) {
    known = entry.values;
  } else {
    // Only the changed values came: the rest stand as the last complete state had them.
    if (known.size() != entry.total) return;  // none yet: wait for a complete one
    std::size_t next = 0;
    for (std::uint32_t i = 0; i < entry.total; ++i) {
      if ((entry.present >> i) & 1) known[i] = entry.values[next++];
    }
  }
  NetStream stream(known, sender);
  view->Serialize(stream);
  if (stream.Failed()) {
    net_.WarnAboutPeer(sender, fmt::format("State stream of view {} from player {} did not match its reader; the rest "
                                           "was skipped",
                                           entry.viewId, sender));
  }
}

}  // namespace gb
