#pragma once
// NetCallbacks: a component base that receives the room service's callbacks as virtual
// hooks while it is active and enabled (it listens from OnEnable to OnDisable; a subclass
// that overrides those calls the base). Each hook mirrors the NetClient event of that name.
#include <functional>
#include <string>
#include <vector>

#include "common/Event.h"
#include "platform/engine/Component.h"
#include "platform/net/NetTypes.h"

namespace gb {

class NetClient;

class NetCallbacks : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;

  virtual void OnConnected() {}
  virtual void OnCustomAuthenticationResponse(const AuthResponse& response) {}
  virtual void OnCustomAuthenticationFailed(const std::string& message) {}
  virtual void OnConnectedToMaster() {}
  virtual void OnDisconnected(DisconnectCause cause) {}
  virtual void OnCreateRoomFailed(int code, const std::string& message) {}
  virtual void OnJoinRandomFailed(int code, const std::string& message) {}
  virtual void OnCreatedRoom() {}
  virtual void OnJoinedRoom() {}
  virtual void OnLeftRoom() {}
  virtual void OnPlayerEnteredRoom(const NetPlayer& player) {}
  virtual void OnPlayerLeftRoom(const NetPlayer& player) {}
  virtual void OnMasterClientSwitched(const NetPlayer& new_master) {}
  virtual void OnRoomPropertiesUpdate(const NetProperties& changed) {}

  NetClient& net() const;

 private:
  void Unsubscribe();
  std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace gb
