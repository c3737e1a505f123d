#pragma once
// NetRoom: this client's picture of the room it is in: name, limits, open and visible
// flags, custom properties and the player list, as the server last told it.
// The master client changes properties and flags; other clients' changes are refused
// (here with a warning, and by the server).
#include <map>
#include <string>
#include <vector>

#include "platform/net/NetTypes.h"

namespace gb {

class NetClient;

class NetRoom {
 public:
  explicit NetRoom(NetClient& net) : net_(&net) {}

  const std::string& Name() const { return name_; }
  int PlayerCount() const { return static_cast<int>(players_.size()); }
  int MaxPlayers() const { return maxPlayers_; }
  bool IsOpen() const { return isOpen_; }
  bool IsVisible() const { return isVisible_; }
  int MasterClientId() const { return master_; }
  const NetProperties& CustomProperties() const { return props_; }
  const std::vector<std::string>& PropertiesListedInLobby() const { return lobbyProps_; }
  // The property, or null.
  const NetValue* Property(const std::string& key) const;
  // Players by number (ascending).
  const std::map<int, NetPlayer>& Players() const { return players_; }

  // Master only; applied here at once, sent to every other client through the server,
  // and the properties-changed callback follows when the server confirms.
  bool SetCustomProperties(const NetProperties& changed);
  bool SetIsOpen(bool open);
  bool SetIsVisible(bool visible);

 private:
  friend class NetRooms;
  NetClient* net_;
  std::string name_;
  int maxPlayers_ = 0;
  bool isOpen_ = true;
  bool isVisible_ = true;
  int master_ = 0;
  NetProperties props_;
  std::vector<std::string> lobbyProps_;
  std::map<int, NetPlayer> players_;
};

}  // namespace gb
