/*
 * Ties a component's virtual hooks to NetClient events while the component is enabled. OnEnable
 * adds a listener for each hook and stores a function that removes it again; OnDisable runs the
 * stored functions. The listeners capture `this`, so the component has to be disabled before it
 * goes away.
 */
#include "platform/net/NetCallbacks.h"

#include "platform/engine/Client.h"
#include "platform/net/NetClient.h"

namespace gb {
namespace {

// The returned function keeps a reference to the event, so it must run while the NetClient that
// owns the event still exists.
template <class E, class F>
std::function<void()> Listen(E& event, F callback) {
  const EventHandle handle = event.Add(std::move(callback));
  return [&event, handle] { event.Remove(handle); };
}

}  // namespace

NetClient& NetCallbacks::net() const { return client().Get<NetClient>(); }

void NetCallbacks::OnEnable() {
  // Without this, a second OnEnable with no OnDisable between would leave two listeners per event
  // and run every hook twice.
  Unsubscribe();
  NetClient& n = net();
  unsubscribe_.push_back(Listen(n.connected, [this] { OnConnected(); }));
  unsubscribe_.push_back(
      Listen(n.customAuthenticationResponse, [this](const AuthResponse& r) { OnCustomAuthenticationResponse(r); }));
  unsubscribe_.push_back(
      Listen(n.customAuthenticationFailed, [this](const std::string& m) { OnCustomAuthenticationFailed(m); }));
  unsubscribe_.push_back(Listen(n.connectedToMaster, [this] { OnConnectedToMaster(); }));
  unsubscribe_.push_back(Listen(n.disconnected, [this](DisconnectCause c) { OnDisconnected(c); }));
  unsubscribe_.push_back(
      Listen(n.createRoomFailed, [this](int code, const std::string& m) { OnCreateRoomFailed(code, m); }));
  unsubscribe_.push_back(
      Listen(n.joinRandomFailed, [this](int code, const std::string& m) { OnJoinRandomFailed(code, m); }));
  unsubscribe_.push_back(Listen(n.createdRoom, [this] { OnCreatedRoom(); }));
  unsubscribe_.push_back(Listen(n.joinedRoom, [this] { OnJoinedRoom(); }));
  unsubscribe_.push_back(Listen(n.leftRoom, [this] { OnLeftRoom(); }));
  unsubscribe_.push_back(Listen(n.playerEnteredRoom, [this](const NetPlayer& p) { OnPlayerEnteredRoom(p); }));
  unsubscribe_.push_back(Listen(n.playerLeftRoom, [this](const NetPlayer& p) { OnPlayerLeftRoom(p); }));
  unsubscribe_.push_back(Listen(n.masterClientSwitched, [this](const NetPlayer& p) { OnMasterClientSwitched(p); }));
  unsubscribe_.push_back(
      Listen(n.roomPropertiesChanged, [this](const NetProperties& p) { OnRoomPropertiesUpdate(p); }));
}

void NetCallbacks::OnDisable() { Unsubscribe(); }

// Clearing the list makes a repeated call harmless.
void NetCallbacks::Unsubscribe() {
  for (auto& u : unsubscribe_) u();
  unsubscribe_.clear();
}

}  // namespace gb
