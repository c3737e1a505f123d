#pragma once
// NetViews: NetClient's networked objects. The registry of this client's NetworkViews by
// view id, networked creation and destruction, who owns and who controls each view, and
// the state streams: written for the views this client controls at the send rate (only
// what changed lately, the whole state now and then), read in order for the others.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/MathTypes.h"
#include "platform/net/NetTypes.h"
#include "platform/net/wire/Messages.h"

namespace gb {

class Client;
class GameObject;
class NetClient;
class NetworkView;

class NetViews {
 public:
  NetViews(NetClient& net, Client& client);
  ~NetViews();
  NetViews(const NetViews&) = delete;
  NetViews& operator=(const NetViews&) = delete;

  // State streams written per second.
  void SetSendRate(int per_second);
  int SendRate() const { return sendRate_; }

  // --- creation and destruction (see NetClient for what they promise)
  GameObject* Instantiate(const std::string& prefab, const Vec3& position, const Quat& rotation, int group,
                          const NetValues& data);
  GameObject* InstantiateRoomObject(const std::string& prefab, const Vec3& position, const Quat& rotation, int group,
                                    const NetValues& data);
  bool Destroy(GameObject* object);
  bool Destroy(NetworkView& view);
  NetworkView* FindView(std::uint32_t view_id) const;

  // --- views
  void RegisterView(NetworkView& view);
  void UnregisterView(NetworkView& view);
  bool TransferOwnership(NetworkView& view, int new_owner);
  bool CanControl(const NetworkView& view) const;

  // --- the frame: counts the send rate down and writes the streams that are due
  void AfterFrame(double delta_time);

  // --- what the rooms ask of the views
  // Joined a room: numbering starts again, scene views take the owners the room gave them.
  void EnterRoom(const std::vector<wire::ViewOwner>& scene_owners);
  // Left the room: creations of the room go with it; objects placed by the scene stay,
  // owned by no one.
  void DestroyCreated();
  void LeaveRoom();
  // A new room scene: the owners of the old one's scene views are forgotten.
  void ForgetSceneOwners() { sceneOwners_.clear(); }
  // Someone knows none of this client's states (a newcomer, a player back from a lost
  // link): the next write of each is complete.
  void SendCompleteNext();
  // A player left (a newcomer may take its number) or came back (its process may have
  // started again): its stream sequence starts again.
  void ForgetSender(int number) { lastStreamSequence_.erase(number); }

  // --- what arrives for the views
  void Handle(const wire::Instantiate& m);
  void Handle(const wire::Destroy& m);
  void Handle(const wire::Ownership& m);
  void Handle(const wire::Streams& m);

 private:
  // What this client last sent of one view's stream.
  struct SentState {
    NetValues last;
    NetValues pending;              // being sent now
    std::vector<std::uint8_t> age;  // sends since each value last changed
    int sinceComplete = 0;
    std::uint32_t ticks = 0;
  };
  static constexpr int kRepeatChanges = 3;
  static constexpr int kCompleteEvery = 10;

  // What player and room creations share; the caller sets owner and sender.
  static wire::Instantiate CreationMessage(const std::string& prefab, const Vec3& position, const Quat& rotation,
                                           int group, const NetValues& data);
  GameObject* CreateAndSend(wire::Instantiate& m);
  GameObject* CreateNetworked(const wire::Instantiate& m, bool local);
  std::uint32_t NextViewId();
  void WriteStreams();
  static wire::StreamEntry ChangedSince(SentState& sent, NetValues values, std::uint32_t view_id);
  static void Remember(SentState& sent, const wire::StreamEntry& entry);
  // Applies one entry of a stream from `sender` to a view another client controls.
  void ReadEntry(const wire::StreamEntry& entry, int sender);

  NetClient& net_;
  Client& client_;
  int sendRate_ = 20;
  double sendAccumulator_ = 0.0;
  std::map<std::uint32_t, NetworkView*> views_;
  // Owners of the scene's views as the room has them (those not yet built included).
  std::map<std::uint32_t, int> sceneOwners_;
  std::uint32_t nextViewSequence_ = 1;
  std::uint32_t streamSequence_ = 0;
  std::map<int, std::uint32_t> lastStreamSequence_;
  std::map<std::uint32_t, SentState> sent_;
  // What this client knows of each other view's stream (streams carry only changes).
  std::map<std::uint32_t, NetValues> heard_;
  // Views whose stream the wire refused (logged once until it is sendable again).
  std::set<std::uint32_t> unsendableViews_;
};

}  // namespace gb
